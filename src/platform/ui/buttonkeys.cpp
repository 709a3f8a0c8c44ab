/*
 * An application-wide event filter turns Return or Enter on a focused, enabled push button into a
 * click; installEnterPressesButtons adds it to the application once.
 */
#include "platform/ui/buttonkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {
class EnterPressesButtons : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Any modifier but the keypad's lets the key pass, so Ctrl+Enter keeps its usual meaning.
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled()) return false;
        // A held key clicks once; its repeats are still eaten.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};
} // namespace

void installEnterPressesButtons(QApplication& app) {
    static QPointer<EnterPressesButtons> filter;
    if (filter) return;
    filter = new EnterPressesButtons(&app);
    app.installEventFilter(filter);
}

} // namespace ui
