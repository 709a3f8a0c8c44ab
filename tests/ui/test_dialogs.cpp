// The program's own message boxes and dialogs leave room for their whole title: a window manager cuts
// a title that is wider than its window ("〖Quo…系统〗").
#include "platform/db/sqlerror.h"
#include "platform/text/fileerror.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

class DialogsTest : public QObject {
    Q_OBJECT

    // Runs `show`, which opens a modal box, and answers it with Escape once it is up; the box's width.
    int widthOfBox(const std::function<void()>& show) {
        int width = -1;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) return;
            width = box->width();
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible()) static_cast<QDialog*>(box)->reject();
        });
        show();
        return width;
    }

  private slots:
    void initTestCase() { Dialogs::setApplicationTitle(QStringLiteral("〖Quorvel人事管理系统〗")); }

    void messageBoxesShowTheirWholeTitle_data() {
        QTest::addColumn<std::function<void()>>("show");
        const QString title = Dialogs::applicationTitle();
        QTest::newRow("message") << std::function<void()>(
            [title] { Dialogs::message(nullptr, title, QStringLiteral("已保存。")); });
        QTest::newRow("question") << std::function<void()>(
            [title] { Dialogs::question(nullptr, title, QStringLiteral("真的要退出吗？(Y/N)?")); });
        QTest::newRow("three answers") << std::function<void()>(
            [title] { Dialogs::questionWithCancel(nullptr, title, QStringLiteral("保存吗？")); });
        QTest::newRow("error box") << std::function<void()>(
            [] { Dialogs::errorBox(QStringLiteral("出错了。")); });
    }
    void messageBoxesShowTheirWholeTitle() {
        QFETCH(std::function<void()>, show);
        const int width = widthOfBox(show);
        QVERIFY(width > 0);
        const int needed = Dialogs::titleWidth(Dialogs::applicationTitle());
        QVERIFY2(width >= needed,
                 qPrintable(QStringLiteral("%1 px for a title needing %2").arg(width).arg(needed)));
    }

    // Whatever an action throws, the error box's first line says in Chinese what happened; words of a
    // library stay as the detail line, the program's own sentences as they are.
    void errorBoxSpeaksChinese_data() {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("detail");
        QTest::newRow("own sentence") << std::function<void()>([] {
            throw db::SqlError(QStringLiteral("员工档案中没有“工资”这一项。"));
        }) << "员工档案中没有“工资”这一项。"
                                      << "";
        QTest::newRow("database words") << std::function<void()>([] {
            throw db::SqlError(QStringLiteral("cannot commit - no transaction is active"));
        }) << "数据库没有完成这项操作。"
                                        << "详细信息：cannot commit - no transaction is active";
        QTest::newRow("file words") << std::function<void()>([] {
            throw text::FileError(QStringLiteral("Permission denied"));
        }) << "读写文件时出错"
                                    << "详细信息：Permission denied";
        QTest::newRow("library exception") << std::function<void()>([] {
            throw std::runtime_error("vector::_M_range_check: __n (which is 5) >= this->size()");
        }) << "程序出了意外的错误"
                                           << "详细信息：vector::_M_range_check";
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << "内存不足"
                                       << "";
        QTest::newRow("anything else") << std::function<void()>([] { throw 42; }) << "程序出了意外的错误"
                                       << "";
    }
    void errorBoxSpeaksChinese() {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, first);
        QFETCH(QString, detail);
        Dialogs::ScopedRecorder rec;
        QVERIFY(!ui::guarded(fail));
        QCOMPARE(rec->shown.size(), 1);
        const QStringList lines = rec->shown[0].text.split('\n');
        QVERIFY2(lines[0].startsWith(first), qPrintable(rec->shown[0].text));
        QCOMPARE(lines.size(), detail.isEmpty() ? 1 : 2);
        if (!detail.isEmpty()) QVERIFY2(lines[1].startsWith(detail), qPrintable(rec->shown[0].text));
    }

    // The login window has a fixed size; on the server its title names the database. It grows wider
    // and keeps its height; a dialog sized by its layout gets a minimum width instead.
    void windowsGrowForALongTitle() {
        const QString title = QStringLiteral("请选择进入该系统的用户 — 数据库 hr@127.0.0.1:55433");
        QWidget fixed;
        fixed.setFixedSize(360, 200);
        fixed.setWindowTitle(title);
        Dialogs::makeRoomForTitle(&fixed);
        QVERIFY(fixed.width() >= Dialogs::titleWidth(title));
        QCOMPARE(fixed.minimumWidth(), fixed.maximumWidth());
        QCOMPARE(fixed.height(), 200);

        QDialog laidOut;
        auto* layout = new QVBoxLayout(&laidOut);
        layout->addWidget(new QLabel(QStringLiteral("密码"), &laidOut));
        laidOut.setWindowTitle(Dialogs::applicationTitle());
        Dialogs::makeRoomForTitle(&laidOut);
        laidOut.show();
        QVERIFY(laidOut.width() >= Dialogs::titleWidth(laidOut.windowTitle()));

        QWidget wide; // already wide enough: left alone
        wide.setFixedSize(900, 100);
        wide.setWindowTitle(QStringLiteral("短"));
        Dialogs::makeRoomForTitle(&wide);
        QCOMPARE(wide.size(), QSize(900, 100));
    }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
