/*
 * Routes every dialog the program shows through one replaceable Handler. The free functions
 * forward to current(), which holds a Qt-backed handler unless setHandler has installed another.
 * The Qt handler shows message boxes widened to fit the title, along with the standard file and
 * text-input dialogs. Recorder shows nothing: it records each request and answers from queued
 * lists, and ScopedRecorder installs one for its lifetime and then restores the previous handler.
 * The file dialogs are wrapped so that the process's working directory is the same afterwards as
 * before.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QSpacerItem>

namespace Dialogs {

namespace {

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    default:
        // Any value not listed, Icon::None among them, shows no icon.
        return QMessageBox::NoIcon;
    }
}

// A message box sizes itself to its text: a short question under the program's long title would
// have its title cut. A spacer as wide as the title holds it open.
void roomForTitle(QMessageBox& box) {
    // Only a grid layout is handled. The spacer goes into a new row below everything, spans all
    // columns and has zero height, so it adds width only.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(titleWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
}

class QtHandler : public Handler {
  public:
    void message(QWidget* parent, const QString& title, const QString& text, Icon icon) override {
        QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, parent);
        roomForTitle(box);
        box.exec();
    }
    bool question(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Yes is the default, so pressing Enter answers yes.
        box.setDefaultButton(QMessageBox::Yes);
        roomForTitle(box);
        return box.exec() == QMessageBox::Yes;
    }
    int questionWithCancel(QWidget* parent, const QString& title, const QString& text) override {
        QMessageBox box(QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        roomForTitle(box);
        const int r = box.exec();
        // Yes gives 1, No gives 0, and Cancel or closing the box gives -1.
        return r == QMessageBox::Yes ? 1 : r == QMessageBox::No ? 0 : -1;
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString folderName(QWidget* parent, const QString& caption, const QString& dir) override {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
    void errorBox(const QString& text) override {
        // The error box takes no parent argument: it sits over the active window and always
        // carries the program title.
        QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        roomForTitle(box);
        box.exec();
    }
    QString textInput(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                      bool* ok) override {
        return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
    }
};

QString& programTitle() {
    static QString t;
    return t;
}

std::unique_ptr<Handler>& current() {
    // The handler is made on first use, so a dialog asked for during start-up still finds one.
    static std::unique_ptr<Handler> h = std::make_unique<QtHandler>();
    return h;
}

// Keeps the working directory as it was around a file dialog.
struct KeepCwd {
    // The directory is read at construction and set back at destruction, so it is restored even
    // when the dialog call throws.
    QString saved = QDir::currentPath();
    ~KeepCwd() { QDir::setCurrent(saved); }
};

} // namespace

void message(QWidget* parent, const QString& title, const QString& text, Icon icon) {
    current()->message(parent, title, text, icon);
}
bool question(QWidget* parent, const QString& title, const QString& text) {
    return current()->question(parent, title, text);
}
int questionWithCancel(QWidget* parent, const QString& title, const QString& text) {
    return current()->questionWithCancel(parent, title, text);
}
QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    KeepCwd keep;
    return current()->openFileName(parent, caption, dir, filter);
}
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    KeepCwd keep;
    return current()->saveFileName(parent, caption, dir, filter);
}
QString folderName(QWidget* parent, const QString& caption, const QString& dir) {
    KeepCwd keep;
    return current()->folderName(parent, caption, dir);
}
void errorBox(const QString& text) {
    current()->errorBox(text);
}
QString textInput(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                  bool* ok) {
    // The text is kept only when the input was accepted, so a caller never sees text from a
    // cancelled input; ok may be null.
    bool accepted = false;
    const QString text = current()->textInput(parent, title, label, initial, &accepted);
    if (ok) *ok = accepted;
    return accepted ? text : QString();
}

int titleWidth(const QString& title) {
    // Title bars draw in a bold face of about the program's size; the icon and three buttons beside it.
    QFont font = QApplication::font();
    font.setBold(true);
    // Adds a fifth to the measured width, plus 120 pixels for the icon and buttons: a title 400
    // pixels wide gives 400*6/5+120 = 600.
    return QFontMetrics(font).horizontalAdvance(title) * 6 / 5 + 120;
}

void makeRoomForTitle(QWidget* window) {
    const int width = titleWidth(window->windowTitle());
    // A resizable window gets a larger minimum width; a fixed-width window narrower than the title
    // is widened to fit it.
    if (window->minimumWidth() != window->maximumWidth())
        window->setMinimumWidth(qMax(window->minimumWidth(), width));
    else if (window->width() < width)
        window->setFixedWidth(width);
}

std::unique_ptr<Handler> setHandler(std::unique_ptr<Handler> handler) {
    auto previous = std::move(current());
    // A null handler brings back the Qt one, so current() never holds null; the old handler is
    // returned so the caller can restore it.
    current() = handler ? std::move(handler) : std::make_unique<QtHandler>();
    return previous;
}

void Recorder::record(const Shown& s) {
    shown << s;
    if (onShow) onShow(s);
}
void Recorder::message(QWidget*, const QString& title, const QString& text, Icon icon) {
    record({QStringLiteral("message"), title, text, icon});
}
bool Recorder::question(QWidget*, const QString& title, const QString& text) {
    record({QStringLiteral("question"), title, text, Icon::Question});
    // With no queued answers a question is answered yes. A queued answer counts as yes only if it
    // is 1: answers {0, 1} give no, then yes.
    return answers.isEmpty() ? true : answers.takeFirst() == 1;
}
int Recorder::questionWithCancel(QWidget*, const QString& title, const QString& text) {
    record({QStringLiteral("question"), title, text, Icon::Question});
    // With no queued answers this returns 1, meaning yes.
    return answers.isEmpty() ? 1 : answers.takeFirst();
}
QString Recorder::openFileName(QWidget*, const QString& caption, const QString&, const QString&) {
    record({QStringLiteral("open"), caption, QString(), Icon::None});
    // Gives an empty string when no names are queued, as a cancelled dialog would. Open, save and
    // folder requests all draw from one queue.
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}
QString Recorder::saveFileName(QWidget*, const QString& caption, const QString&, const QString&) {
    record({QStringLiteral("save"), caption, QString(), Icon::None});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}
QString Recorder::folderName(QWidget*, const QString& caption, const QString&) {
    record({QStringLiteral("folder"), caption, QString(), Icon::None});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}
void Recorder::errorBox(const QString& text) {
    record({QStringLiteral("error"), QString(), text, Icon::Error});
}
QString Recorder::textInput(QWidget*, const QString& title, const QString& label, const QString&, bool* ok) {
    record({QStringLiteral("input"), title, label, Icon::None});
    *ok = !inputs.isEmpty();
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

QStringList Recorder::texts() const {
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

ScopedRecorder::ScopedRecorder() {
    auto rec = std::make_unique<Recorder>();
    // The raw pointer is kept before ownership moves into the handler slot; it stays usable while
    // this recorder remains installed.
    rec_ = rec.get();
    previous_ = setHandler(std::move(rec));
}
ScopedRecorder::~ScopedRecorder() {
    // Putting the previous handler back destroys this recorder, and anything it recorded goes with
    // it.
    setHandler(std::move(previous_));
}

void setApplicationTitle(const QString& t) {
    programTitle() = t;
}

QString applicationTitle() {
    // An empty title set here falls back to the application's display name.
    return programTitle().isEmpty() ? QApplication::applicationDisplayName() : programTitle();
}

} // namespace Dialogs
