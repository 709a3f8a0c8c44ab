#pragma once
// The print preview window "打印预览": one instance made after login and reused by every
// template print.
#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QToolButton;

namespace report {
class PreviewControl;
}

class TForm3 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the window maximised and modal; returns when the user closes it.
    int showModal();

    QToolButton* frSpeedButton1;
    QToolButton* frSpeedButton2;
    QToolButton* frSpeedButton3;
    QToolButton* frSpeedButton4;
    QToolButton* frSpeedButton5;
    QToolButton* frSpeedButton6;
    QToolButton* frSpeedButton7;
    QToolButton* frSpeedButton8;
    QToolButton* frSpeedButton9;
    QToolButton* frSpeedButton10;
    QToolButton* frSpeedButton11;
    report::PreviewControl* frPreview1;

  public slots:
    void FormActivate();

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QButtonGroup* m_zoomGroup;
};

// The program-wide instance (null until made).
extern QPointer<TForm3> Form3;
