#pragma once
// The child program that runs the write paths, copied into a folder of this test's own so that its
// data/ (the folder beside its executable) is this test's alone.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace crash {

inline QString childProgram() {
    // The "…_server" run of the same test program may run at the same time: a folder of its own.
    const bool server = qEnvironmentVariableIsSet("HR_TEST_SERVER");
    const QString dir =
        QCoreApplication::applicationDirPath() + QLatin1String(server ? "/child-server" : "/child");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QStringLiteral("/data"));
    const QString target = dir + QStringLiteral("/crash_child");
    QFile::copy(QStringLiteral(CRASH_CHILD), target);
    return target;
}

inline QString childDatabase(const QString& child) {
    return QFileInfo(child).absolutePath() + QStringLiteral("/data/personnel.db");
}

inline QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Runs the child to its end; the exit code, or -1 when it did not finish in time.
inline int runChild(const QString& child, const QStringList& args, QString* output = nullptr,
                    int msecs = 120000) {
    QProcess p;
    p.setProcessEnvironment(childEnvironment());
    p.start(child, args);
    if (!p.waitForFinished(msecs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace crash
