#pragma once
// The small dialog that asks the clerk for the database server's password when libpq has none.
#include "platform/db/secret.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace app {

class ServerPasswordDialog : public QDialog {
    Q_OBJECT
  public:
    // `where` is "host:port"; `failure` the server's answer to the last try (empty the first time).
    ServerPasswordDialog(const QString& where, const QString& failure, QWidget* parent = nullptr);
    ~ServerPasswordDialog() override;
    // The password typed, taken out of the field (which is left empty).
    db::Secret takePassword();

    QLineEdit* edit() const { return edit_; }

  private:
    QLineEdit* edit_;
};

// The prompt the connection code asks (db::setPasswordPrompt): the dialog above, modal.
bool askServerPassword(const QString& where, const QString& failure, db::Secret& password);

} // namespace app
