#pragma once
// Opening child windows: one window per class, brought back when it is already open.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <typeinfo>

namespace childforms {

// The frame that MDI children live in (set by the main window).
void setMdiArea(QMdiArea* area);
QMdiArea* mdiArea();

// True for a window that has been closed and only waits to be freed.
bool isClosing(QWidget* w);
// The first open window whose class is exactly `type` (a derived class does not count).
QWidget* findForm(const std::type_info& type);
// Brings an open window back: restores it when minimised, shows it, raises it and gives it focus.
void bringBack(QWidget* w);
// Puts a new window into the frame (MDI children) or shows it (dialogs), freed when closed and
// destroyed together with its owner.
void adopt(QWidget* w, QWidget* owner, bool mdiChild);

} // namespace childforms

// Windows opened through ShowChildForm say whether they live inside the frame.
class MdiChildForm : public QWidget {
    Q_OBJECT
  public:
    explicit MdiChildForm(QWidget* owner = nullptr) : QWidget(nullptr), owner_(owner) {}
    QWidget* owner() const { return owner_; }

  protected:
    // True on the window's first show only: a window takes its place in the frame once, so that
    // bringing it back keeps where the clerk moved it and what it shows.
    bool firstShow() {
        if (shown_) return false;
        shown_ = true;
        return true;
    }
    bool wasShown() const { return shown_; }

  private:
    QPointer<QWidget> owner_;
    bool shown_ = false;
};

// The program-wide window pointers are QPointers, so that no code reaches a window once it is freed.
template <class T> T* ShowChildForm(QPointer<T>& ref, QWidget* owner) {
    if (QWidget* open = childforms::findForm(typeid(T))) {
        ref = static_cast<T*>(open);
        childforms::bringBack(open);
        return ref;
    }
    ref = new T(owner);
    childforms::adopt(ref, owner, std::is_base_of<MdiChildForm, T>::value);
    return ref;
}

// Centres a child window in the frame's client area, above the status bar.
void PlaceChildForm(QWidget* form);
// For a window of fixed size inside the frame: its frame gets the size it needs and cannot be resized;
// unless `standardTitleButtons`, the title bar keeps the system menu, minimise and close only. Then
// centred as PlaceChildForm does. Nothing happens for a window outside the frame.
void PlaceFixedChildForm(QWidget* form, bool standardTitleButtons = false);
