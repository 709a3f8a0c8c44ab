#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>
#include <QVector>

// The frame of the whole program: a maximised MDI window with a menu bar, toolbar and status bar.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return MdiArea; }
    QString statusPanel(int index) const;
    void setStatusPanel(int index, const QString& text);
    int statusPanelCount() const { return panels_.size(); }

    static QString welcomeText() { return QStringLiteral("欢迎使用〖Quorvel人事管理系统〗"); }

public slots:
    void ShowHint(const QString& hint);
    void Timer1Timer();

protected:
    bool event(QEvent* e) override;

private:
    void createStatusBar();

    QMdiArea* MdiArea;
    QTimer* Timer1;
    QVector<QLabel*> panels_;
};

extern TForm1* Form1;
