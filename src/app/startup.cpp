#include "app/startup.h"

#include "app/about.h"
#include "app/loginform.h"
#include "app/mainform.h"
#include "app/qttexts.h"
#include "app/serverpassword.h"
#include "app/setpasswd.h"
#include "data/copy.h"
#include "data/datamodules.h"
#include "data/server.h"
#include "data/startcheck.h"
#include "exchange/reportprint.h"
#include "platform/db/pgengine.h"
#include "platform/text/appdirs.h"
#include "platform/ui/application.h"
#include "platform/ui/buttonkeys.h"
#include "platform/ui/dialogs.h"
#include "queries/commands.h"
#include "records/dataform.h"
#include "records/importdepartments.h"
#include "records/nodedialog.h"
#include "records/treepicker.h"
#include "store/schema.h"
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QScreen>
#include <QTranslator>
#include <cstdio>

namespace app {

void useChineseSystemLocale() {
    // LC_ALL outranks every other setting Qt reads for the system locale.
    qputenv("LC_ALL", "zh_CN.UTF-8");
}

void setupApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("hr"));
    // Not Qt's display name: Qt would append it to every window title.
    Dialogs::setApplicationTitle(QStringLiteral("〖Quorvel人事管理系统〗"));
    QApplication::setApplicationVersion(QStringLiteral("1.10"));
    // Chinese whatever the desktop's language: dates, month names and Qt's own dialogs.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // One CJK family everywhere, so screens and printed pages look the same on every machine.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    QApplication::setFont(font);
    // Installed first, so that Qt's own catalogue is asked before it.
    static MissingQtTexts missing;
    app.installTranslator(&missing);
    static QTranslator qtbase;
    if (qtbase.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);
    ui::installEnterPressesButtons(app);
}

void createMainWindow() {
    // Created first so that it is the application's main window; shown after the login.
    new TForm1;
}

bool createDataModules() {
    // A data folder or database that cannot be used is told once, before any module meets it.
    const QString problem = data::openDataForStart();
    if (!problem.isEmpty()) {
        Dialogs::errorBox(problem);
        return false;
    }
    data::startDataModules();
    data::createDataModules();
    Form2 = new TForm2(Form1); // made at start, never shown: each tree command makes its own
    new TTreeFrm(Form1);
    records::registerRecordForm();
    records::registerImportDepartments();
    return !data::dataModuleFailed();
}

bool ensureFirstAdministrator() {
    bool empty = false;
    try {
        empty = login::noAccountYet();
    } catch (...) {
        return true; // the login dialog reports an unreadable account table itself
    }
    if (!empty) return true;
    TFirstAdmin_Form dialog;
    return dialog.exec() == QDialog::Accepted;
}

namespace {
// Whichever way the run ends, the database is closed before the process goes, so that a clerk who
// backs up the database file alone gets every change.
struct CloseDatabaseAtEnd {
    ~CloseDatabaseAtEnd() { data::closeDatabase(); }
};
} // namespace

namespace {
enum class ServerChoice { Ready, Failed, Cancelled };

// `--server NAME`: the section of data/server.ini the run works on.
ServerChoice chooseServer(const QStringList& arguments) {
    const int at = arguments.indexOf(QStringLiteral("--server"));
    if (at < 0) return ServerChoice::Ready;
    if (at + 1 >= arguments.size()) {
        Dialogs::errorBox(QStringLiteral("--server 后面要写 server.ini 中的服务器名"));
        return ServerChoice::Failed;
    }
    // Connected once before any window, so that an unreachable server ends the run with its
    // host and port named, and a cancelled password prompt ends it quietly, before anything half
    // starts. A password typed here serves the run's later connections.
    db::setPasswordPrompt(&askServerPassword);
    bool cancelled = false;
    const bool ok = ui::guarded([&] {
        const QString conninfo = data::serverFromIni(
            QDir(text::dataDir()).filePath(QStringLiteral("server.ini")), arguments[at + 1]);
        db::Database probe;
        try {
            probe.openServer(conninfo);
        } catch (const db::ConnectCancelled&) {
            cancelled = true;
            return;
        }
        data::setServer(conninfo);
    });
    return cancelled ? ServerChoice::Cancelled : ok ? ServerChoice::Ready : ServerChoice::Failed;
}
} // namespace

int copyCommand(const QStringList& arguments) {
    const bool toServer = arguments.contains(QStringLiteral("--copy-to-server"));
    const QString option =
        toServer ? QStringLiteral("--copy-to-server") : QStringLiteral("--copy-from-server");
    const int at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fprintf(stderr, "用法：hr --copy-to-server 服务器名 | --copy-from-server 服务器名\n");
        return 2;
    }
    try {
        const QString dir = text::dataDir();
        const QString conninfo =
            data::serverFromIni(QDir(dir).filePath(QStringLiteral("server.ini")), arguments[at + 1]);
        db::Database file, server;
        file.open(QDir(dir).filePath(store::databaseFileName()), !toServer);
        server.openServer(conninfo);
        const auto counts = toServer ? data::copyDatabase(file, server) : data::copyDatabase(server, file);
        for (const auto& c : counts)
            std::printf("%s\t%d\n", c.first.toUtf8().constData(), c.second);
        std::printf("%s %s → %s\n", "复制完成：", (toServer ? file : server).path().toUtf8().constData(),
                    (toServer ? server : file).path().toUtf8().constData());
        return 0;
    } catch (const db::SqlError& e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return 1;
    }
}

std::unique_ptr<QLockFile> claimDatabaseFile(const QString& database) {
    auto lock = std::make_unique<QLockFile>(database + QStringLiteral(".lock"));
    // Never stale by age: a copy left open for days still holds it; one that ended (its process gone)
    // is recognised by its process number and the lock taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr; // a folder without write access: nothing to say
    qint64 pid = 0;
    QString host, program;
    lock->getLockInfo(&pid, &host, &program);
    Dialogs::message(
        nullptr, QStringLiteral("提示"),
        QStringLiteral("另一个人事管理系统已经打开了数据库 %1（计算机 %2，进程 %3）。\n\n"
                       "可以继续使用。两边修改同一条记录时，后保存的一方会得到提示，"
                       "修改不会被悄悄覆盖。")
            .arg(QDir::toNativeSeparators(database), host.isEmpty() ? QStringLiteral("未知") : host)
            .arg(pid),
        Dialogs::Icon::Warning);
    return nullptr;
}

int run(QApplication& application) {
    switch (chooseServer(QCoreApplication::arguments())) {
    case ServerChoice::Ready:
        break;
    case ServerChoice::Failed:
        return 1;
    case ServerChoice::Cancelled:
        return 0;
    }
    // Released after the database is closed.
    std::unique_ptr<QLockFile> inUse;
    CloseDatabaseAtEnd closeAtEnd;
    createMainWindow();
    if (!createDataModules()) return 1;
    if (data::server().isEmpty())
        inUse = claimDatabaseFile(QDir(text::dataDir()).filePath(store::databaseFileName()));
    if (!ensureFirstAdministrator()) return 0;
    {
        Tlogin_Form login;
        if (!ui::guarded([&] { login.FormShow(); })) return 1;
        if (login.exec() != QDialog::Accepted) return 0;
    }
    // Hidden until their commands show them; the password dialog takes the account just logged in.
    About_Form = new TAbout_Form(Form1);
    exchange::previewForm();
    setpasswd_form = new Tsetpasswd_form(Form1);
    // Without a window manager nothing maximises the frame: give it the whole screen first.
    if (QScreen* screen = QGuiApplication::primaryScreen()) Form1->setGeometry(screen->availableGeometry());
    Form1->showMaximized();
    queries::startRemindNotice(Form1);
    return application.exec();
}

} // namespace app
