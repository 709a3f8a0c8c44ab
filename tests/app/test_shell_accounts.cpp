// Accounts: adding users, the password change of the logged-in account, the user-management window,
// and the rules that keep an administrator able to manage them.
#include "app/adduser.h"
#include "app/mainform.h"
#include "app/passwords.h"
#include "app/setpasswd.h"
#include "app/startup.h"
#include "app/usermanage.h"
#include "data/datamodules.h"
#include "platform/text/appdirs.h"
#include "platform/ui/dialogs.h"

#include <QMdiSubWindow>
#include <QtTest>

namespace {
// Reads the stored password column for one name straight from the login table, so the assertions
// check what was saved and not what a form shows.
QString storedHash(const QString& name) {
    return data::database().scalar("select 密码 from login where 用户名=:n", {{"n", name}}).toString();
}
// Counts login rows with this name. Tests compare it before and after a click, so a duplicate row
// would show as 2.
int accountCount(const QString& name) {
    return data::database().scalar("select count(*) from login where 用户名=:n", {{"n", name}}).toInt();
}
// Inserts by position as name, password, type, so it relies on the login table's column order. The
// password is hashed the way the application stores it, which lets passwords::verify succeed on
// these rows.
void addRow(const QString& name, const QString& password, const QString& type) {
    data::database().exec("insert into login values(:n,:p,:t)",
                          {{"n", name}, {"p", passwords::hash(password)}, {"t", type}});
}
} // namespace

// Drives the account windows through their buttons. Dialogs::ScopedRecorder captures every message
// box, so each test compares the exact texts shown; init resets the accounts before each test and
// cleanup closes every window after it.
class AccountsTest : public QObject {
    Q_OBJECT

    void closeAll() {
        // Closing subwindows only schedules their deletion. Processing events, flushing
        // DeferredDelete and processing again lets forms such as the add window be destroyed
        // before the next test opens fresh ones.
        Form1->mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void resetAccounts() {
        // Each test starts from two accounts, one administrator and one ordinary user. The refresh
        // makes the users dataset see rows that were written by SQL behind its back.
        data::database().exec("delete from login");
        addRow("boss", "pw", "系统管理员");
        addRow("clerk", "cpw", "普通用户");
        DM->Users_Table.refresh();
        // The logged-in name must match the administrator row above; the password dialog, for
        // example, is expected to prefill boss.
        CurrentUserName = "boss";
    }

  private slots:
    void initTestCase() {
        // Switched on first so that every hash made during the run, addRow's included, uses the
        // fast setting.
        passwords::setFastHashingForTests(true);
        app::setupApplication(*qApp);
        QDir(text::dataDir()).removeRecursively();
        // The recorder is active while the main window and data modules are built. The check below
        // fails, listing the recorded texts, if startup showed any dialog.
        Dialogs::ScopedRecorder rec;
        app::createMainWindow();
        app::createDataModules();
        QVERIFY2(rec->shown.isEmpty(), qPrintable(rec->texts().join('\n')));
        Form1->resize(900, 650);
        Form1->show();
    }
    void init() { resetAccounts(); }
    void cleanup() { closeAll(); }

    // Each row gives the add-window inputs, the one message expected and whether a row appears.
    // "passwords differ before type" leaves the type empty yet expects the mismatch message, so
    // the password check runs before the type check.
    void addUser_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        QTest::newRow("ordinary") << "lee"
                                  << "x1"
                                  << "x1"
                                  << "普通用户"
                                  << "用户添加成功。" << true;
        QTest::newRow("empty passwords") << "lee"
                                         << ""
                                         << ""
                                         << "系统管理员"
                                         << "用户添加成功。" << true;
        QTest::newRow("any typed type") << "lee"
                                        << "a"
                                        << "a"
                                        << "临时"
                                        << "用户添加成功。" << true;
        QTest::newRow("passwords differ before type") << "lee"
                                                      << "a"
                                                      << "b"
                                                      << ""
                                                      << "两次输入的密码不匹配！请重新输入。" << false;
        QTest::newRow("no type") << "lee"
                                 << "a"
                                 << "a"
                                 << ""
                                 << "请选择用户类型。" << false;
        QTest::newRow("no name") << ""
                                 << "a"
                                 << "a"
                                 << "普通用户"
                                 << "请输入用户名。" << false;
        // clerk already exists from resetAccounts, and the expected message quotes the rejected
        // name.
        QTest::newRow("name taken") << "clerk"
                                    << "a"
                                    << "a"
                                    << "普通用户"
                                    << "用户名“clerk”已经存在，请换一个用户名。" << false;
    }
    void addUser() {
        QFETCH(QString, name);
        QFETCH(QString, pw1);
        QFETCH(QString, pw2);
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(bool, added);
        // Action10 opens the user-management window. Its BitBtn1 opens the add window, and
        // adduser_Form then points at it.
        Form1->Action10->trigger();
        Usermanage_Form->BitBtn1->click();
        Tadduser_Form* form = adduser_Form;
        QVERIFY(form);
        form->AddName_Ed->setText(name);
        form->ADDPW_Ed1->setText(pw1);
        form->ADDPW_Ed2->setText(pw2);
        form->AddType_CB->setEditText(type);
        // Counted before the click so that in the "name taken" row, where clerk exists, the count
        // must stay at 1.
        const int before = accountCount(name);
        Dialogs::ScopedRecorder rec;
        form->BitBtn1->click();
        // Exactly one message appears, success included, and it carries the title "提示".
        QCOMPARE(rec->texts(), QStringList({message}));
        QCOMPARE(rec->shown[0].title, QString("提示"));
        QCOMPARE(accountCount(name), before + (added ? 1 : 0));
        if (added) {
            const QString hash = storedHash(name);
            // The stored value must differ from the typed password and still verify against it. In
            // the empty-password row this means even an empty password is stored hashed.
            QVERIFY(hash != pw1 && passwords::verify(hash, pw1));
            QCOMPARE(data::database()
                         .scalar("select 用户类型 from login where 用户名=:n", {{"n", name}})
                         .toString(),
                     type);
            QCOMPARE(form->AddName_Ed->text(), name); // ready for another account, boxes unchanged
        }
    }

    // Only a name and type are set, so both password boxes are empty and match. After BitBtn2
    // leaves the add window, the management grid must already list the new account.
    void newAccountInGridAfterExit() {
        Form1->Action10->trigger();
        TUsermanage_Form* manage = Usermanage_Form;
        manage->BitBtn1->click();
        adduser_Form->AddName_Ed->setText("chen");
        adduser_Form->AddType_CB->setEditText("普通用户");
        Dialogs::ScopedRecorder rec;
        adduser_Form->BitBtn1->click();
        adduser_Form->BitBtn2->click();
        QCoreApplication::processEvents();
        auto* model = manage->UsersDBGrid1->datasetModel();
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->data(model->index(r, 0), Qt::DisplayRole).toString();
        // Insertion order would put chen last, so the grid is expected to list names in sorted
        // order.
        QCOMPARE(names, QStringList({"boss", "chen", "clerk"}));
        // Names and types only: no password anywhere in the window.
        QCOMPARE(model->columnCount(), 2);
        // Column 1 is the type, so column 0, read in the loop above, is the name.
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("用户类型"));
    }

    // QPointer turns null once the add window is destroyed. BitBtn4 closes the management window,
    // and the loop allows up to three rounds of event processing and deferred deletion for the add
    // window to follow.
    void addWindowClosesWithUserManagement() {
        Form1->Action10->trigger();
        Usermanage_Form->BitBtn1->click();
        QPointer<Tadduser_Form> add(adduser_Form);
        QVERIFY(add);
        Usermanage_Form->BitBtn4->click();
        for (int i = 0; i < 3 && add; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(add.isNull());
    }

    // The form is built on the stack without the management window. The logged-in name switches to
    // the ordinary account only after construction, so the refusal must come from the click
    // itself.
    void ordinaryUserCannotAdd() {
        Tadduser_Form form;
        CurrentUserName = "clerk";
        form.AddName_Ed->setText("sneak");
        form.AddType_CB->setEditText("系统管理员");
        Dialogs::ScopedRecorder rec;
        form.BitBtn1->click();
        QCOMPARE(rec->texts(), QStringList({"只有系统管理员才能管理用户账户。"}));
        QCOMPARE(accountCount("sneak"), 0);
    }

    // Enter walks the boxes to "确定"; one more Enter there adds the account.
    void enterPathInAddWindow() {
        // Created before the form so that the success message from the final Enter is captured.
        Dialogs::ScopedRecorder rec;
        Tadduser_Form form;
        form.show();
        // keyClick is sent to the focused widget, so the form must be the active window for
        // setFocus to hold.
        QApplication::setActiveWindow(&form);
        form.AddName_Ed->setFocus();
        form.AddName_Ed->setText("walker");
        form.ADDPW_Ed1->setText("wpw");
        form.ADDPW_Ed2->setText("wpw");
        form.AddType_CB->setCurrentText("普通用户");
        // The expected focus after each Enter, starting in the name box. Comparing the parent too
        // allows for the editable combo box, whose inner line edit takes the focus.
        const QList<QWidget*> path{form.AddType_CB, form.ADDPW_Ed1, form.ADDPW_Ed2, form.BitBtn1};
        for (QWidget* next : path) {
            QWidget* w = QApplication::focusWidget();
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(QApplication::focusWidget() == next ||
                         QApplication::focusWidget()->parentWidget() == next,
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
        // Walking the focus to the button must not add anything; only an Enter on the button does.
        QCOMPARE(accountCount("walker"), 0);
        QTest::keyClick(form.BitBtn1, Qt::Key_Return);
        QCOMPARE(accountCount("walker"), 1);
    }

    // boxesAfter encodes what the click leaves in the five boxes. A success clears only the three
    // passwords, and a refused account clears all five. A missing name or mismatched new passwords
    // leave every box as typed.
    void passwordChange_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QStringList>("boxesAfter"); // name, type, old, new1, new2
        QTest::newRow("own account") << "boss"
                                     << "系统管理员"
                                     << "pw"
                                     << "n1"
                                     << "n1"
                                     << "密码修改成功！" << true
                                     << QStringList({"boss", "系统管理员", "", "", ""});
        QTest::newRow("wrong old password")
            << "boss"
            << "系统管理员"
            << "nope"
            << "n1"
            << "n1"
            << "输入有误，请重新输入！" << false << QStringList({"", "", "", "", ""});
        // Even clerk's correct name, type and password are refused, because only the logged-in
        // account's password can be changed here.
        QTest::newRow("another account's name, type and password")
            << "clerk"
            << "普通用户"
            << "cpw"
            << "n1"
            << "n1"
            << "输入有误，请重新输入！" << false << QStringList({"", "", "", "", ""});
        QTest::newRow("nothing filled")
            << ""
            << ""
            << "pw"
            << "n1"
            << "n1"
            << "您没有填写资料，请输入！" << false << QStringList({"", "", "pw", "n1", "n1"});
        QTest::newRow("new passwords differ") << "boss"
                                              << "系统管理员"
                                              << "pw"
                                              << "n1"
                                              << "n2"
                                              << "两次输入的密码不匹配！请重新输入。" << false
                                              << QStringList({"boss", "系统管理员", "pw", "n1", "n2"});
    }
    void passwordChange() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, oldPw);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        QFETCH(QStringList, boxesAfter);
        // The dialog must open prefilled with the logged-in account, boss, as set by
        // resetAccounts.
        Tsetpasswd_form dialog;
        QCOMPARE(dialog.EdName->text(), QString("boss"));
        QCOMPARE(dialog.CBType->text(), QString("系统管理员"));
        dialog.EdName->setText(name);
        dialog.CBType->setText(type);
        dialog.oldpassword->setText(oldPw);
        dialog.Edpsswrod1->setText(new1);
        dialog.Edpsswrod2->setText(new2);
        // Taken before the click so every row, including the one naming clerk, proves clerk's hash
        // is untouched.
        const QString clerkHash = storedHash("clerk");
        Dialogs::ScopedRecorder rec;
        dialog.BitBtn1->click();
        QCOMPARE(rec->texts(), QStringList({message}));
        // After the click, exactly one of the new password and the old "pw" verifies against
        // boss's stored hash, depending on whether the change went through.
        QCOMPARE(passwords::verify(storedHash("boss"), new1), changed);
        QCOMPARE(passwords::verify(storedHash("boss"), "pw"), !changed);
        QCOMPARE(storedHash("clerk"), clerkHash); // another account is never touched
        QCOMPARE(QStringList({dialog.EdName->text(), dialog.CBType->text(), dialog.oldpassword->text(),
                              dialog.Edpsswrod1->text(), dialog.Edpsswrod2->text()}),
                 boxesAfter);
        for (QLineEdit* e : {dialog.oldpassword, dialog.Edpsswrod1, dialog.Edpsswrod2})
            QCOMPARE(e->echoMode(), QLineEdit::Password);
    }

    // On the first record, boss, BitBtn2 is disabled and BitBtn3 enabled. BitBtn3 moves to clerk
    // and swaps them. BitBtn5 starts an edit and enables BitBtn6, which saves to the database and
    // disables itself.
    void recordButtonsFollowTheCursor() {
        Form1->Action10->trigger();
        TUsermanage_Form* f = Usermanage_Form;
        DM->Users_Table.first();
        QVERIFY(!f->BitBtn2->isEnabled() && f->BitBtn3->isEnabled());
        QVERIFY(f->BitBtn5->isEnabled() && !f->BitBtn6->isEnabled() && f->BitBtn7->isEnabled());
        f->BitBtn3->click();
        QVERIFY(f->BitBtn2->isEnabled() && !f->BitBtn3->isEnabled());
        QCOMPARE(f->DBEdit1->text(), QString("clerk"));
        f->BitBtn5->click();
        QVERIFY(f->BitBtn6->isEnabled() && !f->BitBtn5->isEnabled());
        // Both the combo box text and the field are set, so the saved value doesn't depend on when
        // the combo box writes into the field.
        f->DBComboBox1->setEditText("系统管理员");
        DM->Users_Table.fieldByName("用户类型").setAsString("系统管理员");
        f->BitBtn6->click();
        QVERIFY(!f->BitBtn6->isEnabled());
        QCOMPARE(data::database().scalar("select 用户类型 from login where 用户名='clerk'").toString(),
                 QString("系统管理员"));
    }

    // With boss as the only administrator, both deleting it and demoting it are refused, each with
    // its own message.
    void lastAdministratorStays() {
        Form1->Action10->trigger();
        TUsermanage_Form* f = Usermanage_Form;
        QVERIFY(DM->Users_Table.locate("用户名", "boss"));
        {
            Dialogs::ScopedRecorder rec;
            f->BitBtn7->click();
            QCOMPARE(rec->texts(), QStringList({"这是最后一个系统管理员账户，不能删除。"}));
        }
        QCOMPARE(accountCount("boss"), 1);
        {
            f->BitBtn5->click();
            DM->Users_Table.fieldByName("用户类型").setAsString("普通用户");
            Dialogs::ScopedRecorder rec;
            f->BitBtn6->click();
            QCOMPARE(rec->texts(), QStringList({"这是最后一个系统管理员账户，不能更改它的用户类型。"}));
        }
        QCOMPARE(data::database().scalar("select 用户类型 from login where 用户名='boss'").toString(),
                 QString("系统管理员"));
        // The refused type change must not leave the dataset in edit mode.
        QVERIFY(!DM->Users_Table.isEditing());
        // With a second administrator the first may go, the logged-in one too.
        addRow("root", "r", "系统管理员");
        DM->Users_Table.refresh();
        QVERIFY(DM->Users_Table.locate("用户名", "boss"));
        Dialogs::ScopedRecorder rec;
        f->BitBtn7->click();
        QVERIFY(rec->shown.isEmpty());
        QCOMPARE(accountCount("boss"), 0);
        // With boss gone, root is the only administrator again. The recorder holds just this
        // refusal because the first delete showed nothing.
        QVERIFY(DM->Users_Table.locate("用户名", "root"));
        f->BitBtn7->click();
        QCOMPARE(rec->texts(), QStringList({"这是最后一个系统管理员账户，不能删除。"}));
        QCOMPARE(accountCount("root"), 1);
    }

    // Renaming clerk to the taken name boss is refused. Renaming boss to chief then changes
    // CurrentUserName too, so the logged-in account is still found as an administrator.
    void renamingKeepsNamesUnique() {
        Form1->Action10->trigger();
        TUsermanage_Form* f = Usermanage_Form;
        QVERIFY(DM->Users_Table.locate("用户名", "clerk"));
        f->BitBtn5->click();
        DM->Users_Table.fieldByName("用户名").setAsString("boss");
        Dialogs::ScopedRecorder rec;
        f->BitBtn6->click();
        QCOMPARE(rec->texts(), QStringList({"用户名“boss”已经存在。"}));
        QCOMPARE(accountCount("clerk"), 1);
        // Renaming the logged-in account keeps it logged in under the new name.
        QVERIFY(DM->Users_Table.locate("用户名", "boss"));
        f->BitBtn5->click();
        DM->Users_Table.fieldByName("用户名").setAsString("chief");
        f->BitBtn6->click();
        QCOMPARE(CurrentUserName, QString("chief"));
        QVERIFY(accounts::currentUserIsAdministrator());
    }
};

QTEST_MAIN(AccountsTest)
#include "test_shell_accounts.moc"
