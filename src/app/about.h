#pragma once
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

// The about box: program icon, name, version, build and edition, and the data folder.
class TAbout_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TAbout_Form(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Build;
    QLabel* Edition;
    QLabel* DataFolder; // where the database, lists and templates of this run are
    QPushButton* OKButton;

  public slots:
    void FormShow();

  protected:
    void showEvent(QShowEvent* e) override;
};

extern QPointer<TAbout_Form> About_Form;
