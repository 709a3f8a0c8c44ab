/*
 * Cleans label captions into spoken names and gives them to the fields those labels name as
 * buddies, and to the input widgets inside those fields. nameFieldsFromLabels walks every QLabel
 * under the root and sets a name only where none is set yet, so a name given earlier stays.
 */
#include "platform/ui/accessnames.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>

namespace dbui {

QString spokenLabel(const QString& caption) {
    QString s = caption;
    // The bracketed access key goes as a whole before the lone '&'s, so "姓(&L)" gives "姓" and not
    // "姓(L)".
    s.remove(QRegularExpression(QStringLiteral("\\(&[A-Za-z0-9]\\)"))); // "姓(&L)"
    s.remove(QLatin1Char('&'));
    s = s.trimmed();
    // Both the ASCII colon and the full-width one are chopped, as often as they repeat: "姓名：:"
    // gives "姓名".
    while (s.endsWith(QLatin1Char(':')) || s.endsWith(QChar(0xFF1A)))
        s.chop(1);
    return s.trimmed();
}

namespace {
bool isInput(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}
void nameIfUnnamed(QWidget* w, const QString& name) {
    if (w->accessibleName().isEmpty()) w->setAccessibleName(name);
}
} // namespace

void nameFieldsFromLabels(QWidget* root) {
    if (!root) return;
    const auto labels = root->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QWidget* buddy = label->buddy();
        if (!buddy) continue;
        const QString name = spokenLabel(label->text());
        if (name.isEmpty()) continue;
        nameIfUnnamed(buddy, name);
        // The inputs inside a composite box: a date box's edit, an editable combo box's own edit.
        const auto inner = buddy->findChildren<QWidget*>();
        for (QWidget* w : inner)
            if (isInput(w)) nameIfUnnamed(w, name);
    }
}

} // namespace dbui
