#pragma once
#include "platform/ui/childforms.h"
#include <QPointer>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// Shows "login.log" line by line and can empty it.
class TDaily_Form : public MdiChildForm {
    Q_OBJECT
  public:
    explicit TDaily_Form(QWidget* owner = nullptr);

    QLabel* Image1;
    QComboBox* ComboBox1;
    QListWidget* ListBox1;
    QPushButton* BitBtn1; // 退出
    QPushButton* BitBtn2; // 清空日志

    // The lines of the log file, decoded from GBK; throws text::FileError when it cannot be read.
    static QStringList readLog(const QString& path);

  public slots:
    void FormShow();
    void clearLog();
};

extern QPointer<TDaily_Form> Daily_Form;
