/*
 * Checks the login dialog against a real database that start-up builds in the data folder beside
 * the program. initTestCase creates the main window and data modules once and seeds five accounts,
 * two of them identical 'dup' rows. Every later slot then drives a fresh Tlogin_Form against those
 * accounts. Outcomes are read from the form's result, from the dialogs a Dialogs::ScopedRecorder
 * records while it lives, and from the login log's bytes. Cases that inspect the log remove it
 * first, so only their own writes are seen. The last slots check the log's byte layout, keyboard
 * focus order, accessible names and the first-administrator dialog.
 */
#include "accessnames.h"
#include "app/loginform.h"
#include "app/loginlog.h"
#include "app/mainform.h"
#include "app/passwords.h"
#include "app/startup.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialogs.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

class LoginTest : public QObject {
    Q_OBJECT
    QTemporaryDir elsewhere;

    // Reads the whole login log. A missing or unreadable file gives an empty array, the same as an
    // empty log.
    QByteArray logBytes() {
        QFile f(text::loginLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    void initTestCase() {
        // Switched on before any account is added, so every addAccount below uses the fast
        // hashing.
        passwords::setFastHashingForTests(true);
        app::setupApplication(*qApp);
        // Clearing the data and text folders and the log first means the database file checked
        // below was created by this run, not left by an earlier one.
        QDir(text::dataDir()).removeRecursively();
        QDir(text::txtDir()).removeRecursively();
        QFile::remove(text::loginLogPath());
        // Started from another working directory: everything must still be found beside the program.
        QDir::setCurrent(elsewhere.path());
        // The recorder covers all of start-up: any dialog raised while building the window or the
        // data modules fails the check below, and its texts are printed as the failure message.
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        QVERIFY(QFileInfo::exists(QDir(text::dataDir()).filePath(store::databaseFileName())));
        // Nothing appeared in the temporary working directory, so start-up wrote nothing relative
        // to the current directory.
        QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
        QVERIFY(DM->Users_Table.isActive() && DM->File_Table1.isActive() && DM1->Count_Table1.isActive() &&
                ZJDM->ZJ_Table1.isActive() && LSTDM->LSTTable1.isActive() && DMdatatree->TBTable.isActive());
        QCOMPARE(DMdatatree->TBTable.fieldByName("nodeid").asString(), QString("000"));
        // SFZ is filled at creation. The bound only checks that it was filled, not its exact size.
        QVERIFY(data::database().scalar("select count(*) from SFZ").toInt() > 3000);
        // A fresh database has no account. The same call must turn false once addAccount has run.
        QVERIFY(login::noAccountYet());
        login::addAccount("admin", "pw1", "系统管理员");
        // Added twice with the same password, giving two rows of one name; userListInNameOrder
        // lists both, and the 'two matching accounts' row below is refused.
        login::addAccount("dup", "same", "普通用户");
        login::addAccount("dup", "same", "普通用户");
        // 'clerk' has an empty type and 'odd' a type that is neither of the two known ones.
        // accepted_data shows both logging in as ordinary users.
        login::addAccount("clerk", "pw2", "");
        login::addAccount("odd", "pw3", "管理员");
        QVERIFY(!login::noAccountYet());
        // Nothing in the clear.
        QCOMPARE(data::database().scalar("select count(*) from login where 密码 like 'pw%'").toInt(), 0);
    }

    void userListInNameOrder() {
        // FormShow fills the name list from the users table in name order, duplicates kept. It
        // leaves the table on its first record.
        Tlogin_Form form;
        form.FormShow();
        QStringList names;
        for (int i = 0; i < form.PW_UserName_Edit->count(); ++i)
            names << form.PW_UserName_Edit->itemText(i);
        QCOMPARE(names, QStringList({"admin", "clerk", "dup", "dup", "odd"}));
        QCOMPARE(DM->Users_Table.recNo(), 1);
    }

    // Each row is typed ten times. An empty name with a password gets the wrong-credentials
    // message, not the empty-input one. 'Admin' shows that names are case sensitive. Two rows
    // matching both name and password are refused rather than one being picked.
    void refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "请输入用户名和密码!";
        QTest::newRow("password only") << ""
                                       << "pw1"
                                       << "用户名或密码不正确!";
        QTest::newRow("wrong password") << "admin"
                                        << "pw2"
                                        << "用户名或密码不正确!";
        QTest::newRow("other letter case") << "Admin"
                                           << "pw1"
                                           << "用户名或密码不正确!";
        QTest::newRow("two matching accounts") << "dup"
                                               << "same"
                                               << "用户名或密码不正确!";
        // Typing the stored hash itself is refused, so the check hashes what is typed instead of
        // comparing it with the stored text.
        QTest::newRow("hash typed as password")
            << "admin" << data::database().scalar("select 密码 from login where 用户名='admin'").toString()
            << "用户名或密码不正确!";
    }
    void refused() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFile::remove(text::loginLogPath());
        Dialogs::ScopedRecorder rec;
        Tlogin_Form form;
        form.FormShow();
        // Ten tries in a row show that repeated failures neither lock the form nor change the
        // message. Each failure must also clear both boxes, so every try types into empty fields.
        for (int attempt = 0; attempt < 10; ++attempt) {
            form.PW_UserName_Edit->setEditText(name);
            form.pw_password_Edit->setText(password);
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            QCOMPARE(form.result(), int(QDialog::Rejected));
            QCOMPARE(form.PW_UserName_Edit->currentText(), QString());
            QCOMPARE(form.pw_password_Edit->text(), QString());
        }
        // One error box per try, ten in all, and the last carries this row's message.
        QCOMPARE(rec->shown.size(), 10);
        QCOMPARE(rec->shown.last().title, QString("错误"));
        QCOMPARE(rec->shown.last().text, message);
        QCOMPARE(rec->shown.last().icon, Dialogs::Icon::Error);
        // A refused login writes nothing; the log removed at the start of the case is still
        // absent.
        QVERIFY(!QFile::exists(text::loginLogPath()));
    }

    // The type shown falls back to the ordinary-user type when the stored type is empty or not
    // recognised.
    void accepted_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("type");
        QTest::newRow("administrator") << "admin"
                                       << "pw1"
                                       << "系统管理员";
        QTest::newRow("empty type") << "clerk"
                                    << "pw2"
                                    << "普通用户";
        QTest::newRow("misspelt type") << "odd"
                                       << "pw3"
                                       << "普通用户";
    }
    void accepted() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, type);
        QFile::remove(text::loginLogPath());
        Dialogs::ScopedRecorder rec;
        Tlogin_Form form;
        form.FormShow();
        form.PW_UserName_Edit->setEditText(name);
        form.pw_password_Edit->setText(password);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(CurrentUserName, name);
        QCOMPARE(DM->Users_Query.fieldByName("用户名").asString(), name);
        // Panels 5 and 6 of the main window's status bar carry the name and type of the user just
        // logged in.
        QCOMPARE(Form1->statusPanel(5), "操作员：【" + name + "】");
        QCOMPARE(Form1->statusPanel(6), "用户类型：【" + type + "】");
        const QByteArray log = logBytes();
        const QList<QByteArray> lines = loginlog::splitLines(log);
        // Exactly four lines, each ending in CRLF with nothing after the last; the three checks
        // together rule out a missing or extra line end.
        QCOMPARE(lines.size(), 4);
        QVERIFY(log.endsWith("\r\n"));
        QCOMPARE(log.count("\r\n"), 4);
        QCOMPARE(text::fromGbk(lines[0]).section(QString(12, ' '), 1), "用户类型 ：" + type);
        // Date and time have fixed widths, and each value is followed by three spaces, the last of
        // them at the end of the line.
        QVERIFY(QRegularExpression("^登录日期 ：\\d{4}-\\d\\d-\\d\\d   登录时间 ：\\d\\d:\\d\\d:\\d\\d   $")
                    .match(text::fromGbk(lines[1]))
                    .hasMatch());
        // Every entry ends with two lines of 36 ASCII hyphens.
        QCOMPARE(lines[2], QByteArray(36, '-'));
        QCOMPARE(lines[3], QByteArray(36, '-'));
    }

    void logEntriesAreByteExact() {
        const QDateTime when(QDate(2018, 8, 28), QTime(9, 5, 7));
        // The admin and ordinary-user layouts differ in where the ASCII space sits beside the
        // ideographic space: after it for an administrator, before it for an ordinary user. The
        // lines must match byte for byte.
        const QByteArray admin = text::toGbk(loginlog::entryLines("张三", true, when).join("\r\n"));
        const QByteArray user = text::toGbk(loginlog::entryLines("张三", false, when).join("\r\n"));
        // 用户名 = D3C3 BBA7 C3FB, ideographic space = A1A1, full-width colon = A3BA, 张三 = D5C5 C8FD
        QVERIFY(admin.startsWith(QByteArray::fromHex("D3C3BBA7C3FB"
                                                     "A1A1"
                                                     "20"
                                                     "A3BA"
                                                     "D5C5C8FD") +
                                 QByteArray(12, ' ') + text::toGbk("用户类型 ：系统管理员\r\n")));
        QVERIFY(user.startsWith(QByteArray::fromHex("D3C3BBA7C3FB"
                                                    "20"
                                                    "A1A1"
                                                    "A3BA"
                                                    "D5C5C8FD") +
                                QByteArray(12, ' ') + text::toGbk("用户类型 ：普通用户\r\n")));
        // Hour, minute and second are zero-padded: 9:05:07 is written as 09:05:07.
        QVERIFY(admin.contains(text::toGbk("登录日期 ：2018-08-28   登录时间 ：09:05:07   \r\n")));
    }

    void logAppendsAndKeepsEarlierBytes() {
        QFile f(text::loginLogPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("old line\r\nlast without end");
        f.close();
        // The file's last line has no line end, so append first adds CRLF to it, then writes "a"
        // and "b" each followed by CRLF. The earlier bytes are left as they were.
        loginlog::append(text::loginLogPath(), {"a", "b"});
        QCOMPARE(logBytes(), QByteArray("old line\r\nlast without end\r\na\r\nb\r\n"));
    }

    // Failing to write the log is reported in one error box naming login.log, yet the login is
    // still accepted.
    void unwritableLogStillLogsIn() {
        QFile::remove(text::loginLogPath());
        QVERIFY(QDir().mkpath(text::loginLogPath())); // a folder where the file should be
        Dialogs::ScopedRecorder rec;
        Tlogin_Form form;
        form.FormShow();
        form.PW_UserName_Edit->setEditText("admin");
        form.pw_password_Edit->setText("pw1");
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(rec->shown.size(), 1);
        QCOMPARE(rec->shown[0].kind, QString("error"));
        QVERIFY(rec->shown[0].text.contains("login.log"));
        // Removes the folder so later cases can create the log file again.
        QDir(text::loginLogPath()).removeRecursively();
    }

    // Enter walks name, password, "确定"; one more Enter there logs in.
    void enterChainEndsByLoggingIn() {
        Dialogs::ScopedRecorder rec;
        Tlogin_Form form;
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.PW_UserName_Edit->setFocus();
        // Typed into the combo's own line edit, because that editor is what receives keys while
        // the combo has focus.
        QTest::keyClicks(form.PW_UserName_Edit->lineEdit(), "admin");
        QTest::keyClick(form.PW_UserName_Edit->lineEdit(), Qt::Key_Return);
        QVERIFY(form.pw_password_Edit->hasFocus());
        QTest::keyClicks(form.pw_password_Edit, "pw1");
        QTest::keyClick(form.pw_password_Edit, Qt::Key_Return);
        // Enter in the password box moves focus to BitBtn1 instead of pressing it. BitBtn2 is next
        // in the focus chain after BitBtn1.
        QVERIFY(form.BitBtn1->hasFocus());
        QVERIFY(form.isVisible()); // Enter in the password box moves on; it does not press the button
        QCOMPARE(form.BitBtn1->nextInFocusChain(), static_cast<QWidget*>(form.BitBtn2));
        // Only Enter on the focused BitBtn1 accepts the dialog and hides it.
        QTest::keyClick(form.BitBtn1, Qt::Key_Return);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(CurrentUserName, QString("admin"));
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
    }

    // Enter on "退出", by either Enter key, leaves the dialog.
    void enterOnExitButtonLeaves_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterOnExitButtonLeaves() {
        QFETCH(int, key);
        Tlogin_Form form;
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.BitBtn2->setFocus();
        QSignalSpy pressed(form.BitBtn2, &QPushButton::clicked);
        // Keypad Enter arrives with KeypadModifier, as it does from a real keypad. Both keys must
        // click BitBtn2 exactly once and reject the dialog.
        QTest::keyClick(form.BitBtn2, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!form.isVisible());
    }

    void everyControlHasAName() {
        Tlogin_Form form;
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // unnamedControls lists controls without an accessible name as "objectName (class)". The
        // combo's spoken name comes from Label2's text through the buddy link.
        QCOMPARE(testing::unnamedControls(&form), QStringList());
        QCOMPARE(testing::spokenName(form.PW_UserName_Edit), QString("用户名称："));
        // Without its label the name box would be silent.
        form.Label2->setBuddy(nullptr);
        QCOMPARE(testing::unnamedControls(&form), QStringList({"PW_UserName_Edit (QComboBox)"}));
    }

    void firstAdministratorDialog() {
        Dialogs::ScopedRecorder rec;
        // OkBtnClick is called directly on a form that is never shown. A mismatched confirmation
        // shows its message and leaves the result rejected; once the two match, the account is
        // created with the administrator type.
        TFirstAdmin_Form form;
        form.NameEdit->setText("root");
        form.PasswordEdit->setText("a");
        form.ConfirmEdit->setText("b");
        form.OkBtnClick();
        QCOMPARE(rec->lastText(), QString("两次输入的密码不一致!"));
        QCOMPARE(form.result(), int(QDialog::Rejected));
        form.ConfirmEdit->setText("a");
        form.OkBtnClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(data::database().scalar("select 用户类型 from login where 用户名='root'").toString(),
                 QString("系统管理员"));
    }
};

// QtTest runs the private slots in declaration order, so every slot sees the accounts seeded by
// initTestCase.
QTEST_MAIN(LoginTest)
#include "test_login.moc"
