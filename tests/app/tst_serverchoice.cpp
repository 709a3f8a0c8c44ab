// Choosing the shared database: the settings file beside the program, and a server that is not there.
#include "app/serverpassword.h"
#include "data/server.h"
#include "platform/db/database.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Every test writes server.ini into the same temporary folder and truncates it first; refusals
// removes it to test a missing file.
class ServerChoiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString ini() const { return dir.filePath("server.ini"); }
    void write(const QByteArray& text) {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Gives the text of the SqlError serverFromIni throws, or an empty string when it returns
    // connection settings.
    QString refusal(const QString& name) {
        try {
            data::serverFromIni(ini(), name);
        } catch (const db::SqlError& e) {
            return e.text();
        }
        return QString();
    }

  private slots:
    void settingsBecomeConnectionSettings() {
        // Values become single-quoted keywords in the order host, port, dbname, user, an
        // apostrophe is escaped with a backslash, and application_name and connect_timeout=10
        // follow; a host path with a space stays inside its quotes.
        write("[总部]\nhost=db.example\nport=5433\ndatabase=hr\nuser=O'Brien\n[测试]\nhost=/tmp/x y\n");
        QCOMPARE(data::serverFromIni(ini(), "总部"),
                 QString("host='db.example' port='5433' dbname='hr' user='O\\'Brien' application_name='hr' "
                         "connect_timeout=10"));
        QVERIFY(data::serverFromIni(ini(), "测试").startsWith("host='/tmp/x y' application_name"));
    }

    void refusals() {
        QFile::remove(ini());
        QVERIFY(refusal("总部").contains("没有找到"));
        // A section holding a password is refused, and the message must not repeat the password.
        write("[总部]\nhost=db.example\npassword=secret\n");
        QVERIFY(refusal("分部").contains("没有服务器“分部”"));
        const QString withPassword = refusal("总部");
        QVERIFY2(withPassword.contains("密码不能明文保存"), qPrintable(withPassword));
        QVERIFY(!withPassword.contains("secret"));
    }

    // Nobody listens there: the message names host and port, and nothing stays open.
    void unreachableServerIsNamed() {
        db::Database db;
        try {
            // Nothing normally listens on port 9 of the loopback address, so the connection is
            // refused at once; connect_timeout=3 bounds the wait otherwise.
            db.openServer("host=127.0.0.1 port=9 connect_timeout=3");
            QFAIL("connected to nothing");
        } catch (const db::SqlError& e) {
            QVERIFY2(e.text().contains("127.0.0.1:9"), qPrintable(e.text()));
        }
        // A failed openServer must leave the object closed.
        QVERIFY(!db.isOpen());
    }

    // The password dialog: the server named, the typing masked, the password handed over and
    // gone from the field; 取消 gives nothing.
    void passwordDialog() {
        for (const bool accept : {true, false}) {
            QString label, failure;
            QLineEdit::EchoMode echo = QLineEdit::Normal;
            // askServerPassword runs the dialog modally, so this zero-delay timer fires inside
            // that loop; it reads the labels and echo mode, types a password and clicks 确定 or 取消.
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<app::ServerPasswordDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                for (QLabel* l : dialog->findChildren<QLabel*>())
                    (l->objectName() == "failure" ? failure : label) = l->text();
                echo = dialog->edit()->echoMode();
                dialog->edit()->insert("pä密"); // as typed: the key simulation knows no Chinese
                const QString button = accept ? "确定" : "取消";
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == button) b->click();
            });
            db::Secret password;
            QCOMPARE(app::askServerPassword("db.example:5433", "password authentication failed", password),
                     accept);
            QCOMPARE(label, QString("请输入数据库服务器 db.example:5433 的密码"));
            QCOMPARE(failure, QString("password authentication failed"));
            QCOMPARE(echo, QLineEdit::Password);
            // On 取消 the Secret stays empty; on 确定 it holds the bytes of the typed text.
            QCOMPARE(QByteArray(password.c_str()), accept ? QByteArray("pä密") : QByteArray());
        }
    }
};

QTEST_MAIN(ServerChoiceTest)
#include "tst_serverchoice.moc"
