// Chinese in Qt's own dialogs, dates and titles whatever language the desktop runs in: this program
// starts with LANG=C, as on a server's desktop or a freshly made account.
#include "app/startup.h"
#include "platform/ui/dialogs.h"

#include <QAbstractFileIconProvider>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class ChineseTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { app::setupApplication(*qApp); }

    // The file dialog's date column reads the system locale, not the default one.
    void systemLocale() {
        QCOMPARE(QLocale::system().name(), QString("zh_CN"));
        QCOMPARE(QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat),
                 QString("2026/12/13"));
    }

    void datesAndCalendar() {
        QCOMPARE(QLocale().name(), QString("zh_CN"));
        QDateEdit edit(QDate(2026, 12, 13));
        QCOMPARE(edit.text(), QString("2026/12/13"));
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 12, 13));
        calendar.show();
        auto* month = calendar.findChild<QToolButton*>("qt_calendar_monthbutton");
        QVERIFY(month);
        QCOMPARE(month->text(), QString("十二月"));
    }

    void fileDialog() {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("档案");
        QFileDialog dialog(nullptr, "选择文件", dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.show();
        QStringList buttons;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->isVisible()) buttons << b->text();
        buttons.sort();
        QCOMPARE(buttons, QStringList({"取消", "打开(&O)"}));
        // The detail view's type column for a folder.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QCOMPARE(model->iconProvider()->type(QFileInfo(QDir(dir.path()).filePath("档案"))),
                 QString("文件夹"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("类型"));
    }

    void messageBoxButtons() {
        QMessageBox box(QMessageBox::Question, "提示", "真的要退出吗？", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("否(&N)"));
    }

    // Qt appends its application display name to every window title ("〖人事管理系统〗 -
    // 〖Quorvel人事管理系统〗"); the program's name lives on as the error box's title only.
    void programNameNotAppendedToTitles() {
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(Dialogs::applicationTitle(), QString("〖Quorvel人事管理系统〗"));
    }
};

int main(int argc, char** argv) {
    qputenv("LANG", "C");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    app::useChineseSystemLocale();
    QApplication application(argc, argv);
    ChineseTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_chinese.moc"
