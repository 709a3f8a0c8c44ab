#pragma once
#include <QApplication>
#include <functional>

// The application object: any exception that escapes an event handler is shown in the
// default error box with its own message, and the program goes on.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

namespace ui {
// Lists follow what other copies of the program and other clerks store: checked when the program is
// activated, and held still while a question is open. The application object does this at its start.
void watchOtherClerks();
// The message of the exception being handled (call inside a catch block).
QString currentExceptionMessage();
// Runs `work`, showing any exception in the default error box; returns false when one was raised.
bool guarded(const std::function<void()>& work);

// Connects `signal` to the member `slot` of `form`, run under guarded().
template <class Sender, class Signal, class Form>
void connectGuarded(Sender* sender, Signal signal, Form* form, void (Form::*slot)()) {
    QObject::connect(sender, signal, form, [form, slot] { guarded([form, slot] { (form->*slot)(); }); });
}
// The same for a button's click.
template <class Button, class Form> void connectGuarded(Button* button, Form* form, void (Form::*slot)()) {
    connectGuarded(button, &Button::clicked, form, slot);
}
} // namespace ui
