#include "platform/ui/childforms.h"
#include "platform/ui/accessnames.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>

namespace childforms {

namespace {
QPointer<QMdiArea> area;

QMdiSubWindow* subWindowOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}
} // namespace

void setMdiArea(QMdiArea* a) {
    area = a;
}
QMdiArea* mdiArea() {
    return area;
}

bool isClosing(QWidget* w) {
    if (w->property("hr_closed").toBool()) return true;
    QMdiSubWindow* sub = subWindowOf(w);
    return sub && sub->property("hr_closed").toBool();
}

QWidget* findForm(const std::type_info& type) {
    const auto all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (typeid(*w) == type && !isClosing(w)) return w;
    return nullptr;
}

void bringBack(QWidget* w) {
    QWidget* win = subWindowOf(w);
    if (!win) win = w->window();
    if (win->isMinimized()) win->showNormal();
    if (!win->isVisible()) win->show();
    if (!w->isVisible()) w->show();
    win->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(win); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    win->activateWindow();
    w->setFocus();
}

namespace {
// Marks a window closed as soon as it closes, so that it no longer counts as open.
class CloseWatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            // Only a close that goes through counts; the window may still refuse it.
            QMetaObject::invokeMethod(
                this,
                [w = QPointer<QObject>(o)] {
                    if (w && !static_cast<QWidget*>(w.data())->isVisible()) w->setProperty("hr_closed", true);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// A form that closes itself (its own "保存", "取消" or "退出") takes its frame with it; otherwise the
// frame would stay behind empty.
class FrameCloser : public QObject {
  public:
    FrameCloser(QWidget* form, QMdiSubWindow* frame) : QObject(frame), form_(form), frame_(frame) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The event's type first: comparing with the guarded pointer casts `o`, which may be an object
        // halfway through its destruction (its frame deletes children and sends them events).
        if (e->type() == QEvent::Close && o == form_) {
            // Looked at once the close has run its course: the form may refuse it, and a close that
            // came from the frame has hidden the frame already.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (frame_ && frame_->isVisible() && (!form_ || !form_->isVisible())) frame_->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QPointer<QWidget> form_;
    QPointer<QMdiSubWindow> frame_;
};

// A window opened from another window inside the frame hands the focus back to that window when it
// closes, even after a dialog (the department picker) has been in front in between.
class ReturnToOwner : public QObject {
  public:
    ReturnToOwner(QMdiSubWindow* frame, QMdiSubWindow* ownerFrame) : QObject(ownerFrame), frame_(frame) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Close && o == frame_) { // the type first, as in FrameCloser
            QMetaObject::invokeMethod(
                this,
                [this] {
                    auto* ownerFrame = static_cast<QMdiSubWindow*>(parent());
                    if (frame_ && frame_->isVisible()) return; // the close was refused
                    if (ownerFrame->isVisible() && !isClosing(ownerFrame) && ownerFrame->mdiArea())
                        ownerFrame->mdiArea()->setActiveSubWindow(ownerFrame);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QPointer<QMdiSubWindow> frame_;
};
} // namespace

void adopt(QWidget* w, QWidget* owner, bool mdiChild) {
    dbui::nameFieldsFromLabels(w);
    QWidget* top = w;
    if (mdiChild && area) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        w->installEventFilter(new FrameCloser(w, sub));
        if (QMdiSubWindow* ownerFrame = owner ? subWindowOf(owner) : nullptr; ownerFrame && ownerFrame != sub)
            sub->installEventFilter(new ReturnToOwner(sub, ownerFrame));
        top = sub;
        PlaceChildForm(w);
    } else {
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    top->installEventFilter(new CloseWatcher(top));
    if (owner && owner != w) {
        QPointer<QWidget> guard(top);
        QObject::connect(owner, &QObject::destroyed, top, [guard] {
            if (guard) {
                guard->setProperty("hr_closed", true);
                guard->hide();
                guard->deleteLater();
            }
        });
    }
    top->show();
    w->show();
}

} // namespace childforms

namespace {
// A window bigger than the frame's client area (a small screen) is made smaller to fit, down to what
// its layout needs at least: its buttons and title bar stay on screen, its lists scroll.
void fitIntoFrame(QWidget* form, QMdiSubWindow* sub) {
    QMdiArea* frame = sub->mdiArea();
    if (!frame || !frame->isVisible()) return; // no size to fit yet
    const QSize room = frame->viewport()->size();
    const QSize outer = sub->isVisible() ? sub->size() : sub->sizeHint().expandedTo(sub->size());
    if (outer.width() <= room.width() && outer.height() <= room.height()) return;
    const QSize border = outer - form->size();
    QSize inner = form->size().boundedTo(room - border);
    if (form->layout()) inner = inner.expandedTo(form->layout()->totalMinimumSize());
    const bool fixed = form->minimumSize() == form->maximumSize();
    if (fixed)
        form->setFixedSize(inner);
    else
        form->setMinimumSize(form->minimumSize().boundedTo(inner));
    form->resize(inner);
    if (sub->minimumSize() == sub->maximumSize()) sub->setFixedSize(inner + border);
    sub->resize(inner + border);
}
} // namespace

void PlaceChildForm(QWidget* form) {
    // The window that holds the frame: it gives the client area and the status bar to stay above.
    QMdiArea* frame = childforms::mdiArea();
    auto* mw = frame ? qobject_cast<QMainWindow*>(frame->window()) : nullptr;
    if (!mw) return;
    QWidget* target = form;
    for (QWidget* p = form->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            target = sub;
            fitIntoFrame(form, sub);
        }
    const int cw = mw->width();
    const int ch = mw->height();
    const int h = mw->frameGeometry().height();
    const int sb = mw->statusBar() && mw->statusBar()->isVisible() ? mw->statusBar()->height() : 0;
    int left = (cw - target->width()) / 2;
    int topEdge = (ch - sb - target->height()) / 2 - (h - ch);
    // Nor below or right of the client area, where its buttons would be out of reach.
    if (target != form && frame->isVisible()) {
        left = qMin(left, frame->viewport()->width() - target->width());
        topEdge = qMin(topEdge, frame->viewport()->height() - target->height());
    }
    // A window placed above or left of the frame could not be reached to move it.
    target->move(qMax(0, left), qMax(0, topEdge));
}

void PlaceFixedChildForm(QWidget* form, bool standardTitleButtons) {
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!sub) return;
    if (!standardTitleButtons)
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setFixedSize(sub->sizeHint());
    fitIntoFrame(form, sub);
    PlaceChildForm(form);
}
