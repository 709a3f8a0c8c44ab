#pragma once
// Every message box and file dialog of the program goes through here, so that tests can answer them.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace Dialogs {

enum class Icon { None, Information, Warning, Error, Question };

struct Shown {
    QString kind; // "message", "question", "error", "open", "save", "folder", "input"
    QString title;
    QString text;
    Icon icon = Icon::None;
};

// The answering side. The default one shows real Qt dialogs.
class Handler {
  public:
    virtual ~Handler() = default;
    virtual void message(QWidget* parent, const QString& title, const QString& text, Icon icon) = 0;
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // Three answers: 1 yes, 0 no, -1 cancel.
    virtual int questionWithCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual void errorBox(const QString& text) = 0;
    // An existing folder; empty when the user cancels.
    virtual QString folderName(QWidget* parent, const QString& caption, const QString& dir) = 0;
    // A one-line text; *ok is false when the user cancels.
    virtual QString textInput(QWidget* parent, const QString& title, const QString& label,
                              const QString& initial, bool* ok) = 0;
};

void message(QWidget* parent, const QString& title, const QString& text, Icon icon = Icon::Information);
bool question(QWidget* parent, const QString& title, const QString& text);
int questionWithCancel(QWidget* parent, const QString& title, const QString& text);
// The working directory is kept as it was around the dialog.
QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString folderName(QWidget* parent, const QString& caption, const QString& dir);
// The application's default error box: shows an error's own message under the program's title.
void errorBox(const QString& text);
// The program's title for the error box. Kept here rather than as Qt's application display name,
// which Qt would append to the title of every window.
void setApplicationTitle(const QString& title);
QString applicationTitle();
QString textInput(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                  bool* ok);

// The width a window needs for a window manager to show `title` whole beside its icon and buttons.
int titleWidth(const QString& title);
// Widens a window (a fixed-size one keeps its height) whose title would otherwise be cut short.
void makeRoomForTitle(QWidget* window);

// Replaces the handler (tests); returns the previous one. Passing null restores the default.
std::unique_ptr<Handler> setHandler(std::unique_ptr<Handler> handler);

// A handler for tests: records everything shown and answers from queues
// (questions answer Yes, file dialogs return "" and text inputs cancel when their queue is empty).
class Recorder : public Handler {
  public:
    QList<Shown> shown;
    QList<int> answers;    // for question / questionWithCancel
    QStringList fileNames; // for open / save / folder
    QStringList inputs;    // for textInput
    std::function<void(const Shown&)> onShow;

    void message(QWidget*, const QString& title, const QString& text, Icon icon) override;
    bool question(QWidget*, const QString& title, const QString& text) override;
    int questionWithCancel(QWidget*, const QString& title, const QString& text) override;
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    void errorBox(const QString& text) override;
    QString folderName(QWidget*, const QString& caption, const QString&) override;
    QString textInput(QWidget*, const QString& title, const QString& label, const QString&,
                      bool* ok) override;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const;

  private:
    void record(const Shown& s);
};

// Installs a Recorder for the lifetime of the object.
class ScopedRecorder {
  public:
    ScopedRecorder();
    ~ScopedRecorder();
    Recorder& operator*() { return *rec_; }
    Recorder* operator->() { return rec_; }

  private:
    Recorder* rec_;
    std::unique_ptr<Handler> previous_;
};

} // namespace Dialogs
