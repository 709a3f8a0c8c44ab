#pragma once
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

// The guide, shown by the program itself: a help file needs no browser or help viewer on the machine.
class THelp_Form : public QWidget {
    Q_OBJECT
  public:
    explicit THelp_Form(QWidget* owner = nullptr);

    QTextBrowser* Browser;

    // Shows `source` (a local file or the guide built into the program) from its top.
    void showGuide(const QUrl& source);
};

// Opens the help window (one for the whole program) on the guide beside the executable.
THelp_Form* showHelp(QWidget* owner);
