#pragma once
// Stops and starts the test server (HR_TEST_SERVER) as an administrator would, keeping its data:
// every connection to it breaks, as when the server is restarted under a running program.
#include "dbengine.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace testing {

inline bool serverScript(const char* action) {
    const QString dir = QRegularExpression(QStringLiteral("host=(\\S+)")).match(testServer()).captured(1);
    const QString script =
        qEnvironmentVariable("HR_SOURCE_DIR") + QStringLiteral("/scripts/pg-test-server.sh");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), {script, QString::fromLatin1(action), dir});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
inline bool stopServer() {
    return serverScript("halt");
}
inline bool startServer() {
    return serverScript("start");
}

} // namespace testing
