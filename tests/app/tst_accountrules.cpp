/*
 * Exercises the accounts:: rules directly on a login table in a temporary database, with fast
 * password hashing turned on once for the whole run. init gives each test function a fresh
 * database with the schema and an emptied login table. addAccount then fills it in a fixed order,
 * so the rowids it hands back serve as account ids. refusal turns an accounts::Refusal into its
 * message and a normal return into an empty string, while other exceptions pass through, so each
 * data row needs only a fragment of the expected refusal.
 */
#include "app/accountrules.h"
#include "app/passwords.h"
#include "dbengine.h"
#include "platform/db/database.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <QtTest>

// The account rules on a login table, without the account windows.
class AccountRulesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Held by pointer so init can open a new database and cleanup drop it for every test function,
    // always at t.db in the same temporary folder.
    std::unique_ptr<db::Database> db;

    qint64 addAccount(const QString& name, const QString& password, const QString& type) {
        db->exec(QStringLiteral("insert into login (用户名, 密码, 用户类型) values (:n, :p, :t)"),
                 {{"n", name}, {"p", passwords::hash(password)}, {"t", type}});
        // max(rowid) is the row just inserted, since nothing is deleted in between; the table
        // takes duplicate names (the twins below), so the id, not the name, identifies an account.
        return db->scalar("select max(rowid) from login").toLongLong();
    }
    static QString refusal(const std::function<void()>& change) {
        try {
            change();
        } catch (const accounts::Refusal& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    }

  private slots:
    void initTestCase() { passwords::setFastHashingForTests(true); }
    void init() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
        // Emptied after the schema is built, so the only accounts are those each test adds, in
        // order.
        db->exec("delete from login");
    }
    void cleanup() { db.reset(); }

    // Accounts: 0 admin 系统管理员, 1 clerk 普通用户 (and 2 boss 系统管理员 where `twoAdmins`).
    void checkSave_data() {
        QTest::addColumn<bool>("twoAdmins");
        QTest::addColumn<int>("account"); // -1: a new one
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("refused"); // part of the message; empty: allowed

        const QString admin = accounts::administratorType(), clerk = accounts::ordinaryType();
        QTest::newRow("new account") << false << -1 << "新人" << clerk << "";
        QTest::newRow("new, name empty") << false << -1 << "" << clerk << "不能为空";
        QTest::newRow("new, name taken") << false << -1 << "clerk" << clerk << "“clerk”已经存在";
        QTest::newRow("keeps its own name") << false << 1 << "clerk" << clerk << "";
        QTest::newRow("takes another's name") << false << 1 << "admin" << clerk << "已经存在";
        // With admin the only administrator, changing its type would leave none and is refused;
        // renaming it while keeping the type passes, and with boss as a second administrator the
        // same demotion is allowed.
        QTest::newRow("last admin demoted") << false << 0 << "admin" << clerk << "不能更改它的用户类型";
        QTest::newRow("last admin renamed") << false << 0 << "root" << admin << "";
        QTest::newRow("one of two admins demoted") << true << 0 << "admin" << clerk << "";
        QTest::newRow("clerk promoted") << false << 1 << "clerk" << admin << "";
    }
    void checkSave() {
        QFETCH(bool, twoAdmins);
        QFETCH(int, account);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, refused);
        const qint64 ids[] = {addAccount("admin", "a", accounts::administratorType()),
                              addAccount("clerk", "c", accounts::ordinaryType())};
        if (twoAdmins) addAccount("boss", "b", accounts::administratorType());
        // Index -1 becomes id -1, the id checkSave is given for an account not yet saved; "keeps
        // its own name" passes only because the clerk's own id is given, so its own row is no
        // clash.
        const qint64 id = account < 0 ? -1 : ids[account];
        const QString message = refusal([&] { accounts::checkSave(*db, id, name, type); });
        if (refused.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(refused), qPrintable(message));
    }

    void checkDelete_data() {
        QTest::addColumn<QStringList>("admins");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("refused");
        // refused says whether the message mentions 不能删除; a clerk is added in every row, so
        // "clerk" can always be found by name.
        QTest::newRow("last admin") << QStringList{"admin"} << "admin" << true;
        QTest::newRow("one of two admins") << QStringList{"admin", "boss"} << "boss" << false;
        QTest::newRow("a clerk") << QStringList{"admin"} << "clerk" << false;
    }
    void checkDelete() {
        QFETCH(QStringList, admins);
        QFETCH(QString, deleted);
        QFETCH(bool, refused);
        for (const QString& a : admins)
            addAccount(a, "x", accounts::administratorType());
        addAccount("clerk", "x", accounts::ordinaryType());
        const qint64 id =
            db->scalar("select rowid from login where 用户名=:n", {{"n", deleted}}).toLongLong();
        const QString message = refusal([&] { accounts::checkDelete(*db, id); });
        QCOMPARE(message.contains("不能删除"), refused);
    }

    void matchingAccountNeedsTheOneRightPassword() {
        const qint64 admin = addAccount("admin", "secret", accounts::administratorType());
        addAccount("twin", "same", accounts::ordinaryType());
        addAccount("twin", "same", accounts::ordinaryType());
        const qint64 other = addAccount("twin", "other", accounts::ordinaryType());
        // The password must match exactly ("Secret" fails against "secret"), and an unknown name
        // gives -1 just as a wrong password does.
        QCOMPARE(accounts::matchingAccount(*db, "admin", "secret"), admin);
        QCOMPARE(accounts::matchingAccount(*db, "admin", "Secret"), qint64(-1));
        QCOMPARE(accounts::matchingAccount(*db, "nobody", "secret"), qint64(-1));
        // Two accounts accept "same": which one is meant cannot be told.
        QCOMPARE(accounts::matchingAccount(*db, "twin", "same"), qint64(-1));
        // Of the three twins only one accepts "other", so its id comes back.
        QCOMPARE(accounts::matchingAccount(*db, "twin", "other"), other);
        QCOMPARE(accounts::accountType(*db, "admin"), accounts::administratorType());
        // An unknown name has no type and gives an empty string.
        QCOMPARE(accounts::accountType(*db, "nobody"), QString());
    }
};

QTEST_GUILESS_MAIN(AccountRulesTest)
#include "tst_accountrules.moc"
