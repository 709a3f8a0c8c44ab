#pragma once
// What a screen reader would call each control of a window, for tests that want every one named.
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace testing {

// The name a screen reader speaks for `w`: its accessible name (a button's text, a label's text, an
// accessible name set by hand) or, failing that, the text of the label that names it (its buddy).
inline QString spokenName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) return QString();
    QString name = iface->text(QAccessible::Name).trimmed();
    if (!name.isEmpty()) return name;
    for (const auto& relation : iface->relations(QAccessible::Label)) {
        if (relation.first) name = relation.first->text(QAccessible::Name).trimmed();
        if (!name.isEmpty()) return name;
    }
    return QString();
}

// The showing controls of `window` without a spoken name, as "objectName (class)". Controls are the
// widgets a user can reach with the keyboard, plus labels, pictures, buttons, bars, the MDI area and item
// views; the inner parts of a combo box, spin box or scroll area speak through their owner and are not
// counted on their own.
inline QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    QList<QWidget*> widgets{window};
    widgets += window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || (w != window && w->isWindow())) continue;
        bool part = qobject_cast<QScrollBar*>(w) != nullptr;
        for (QWidget* p = w->parentWidget(); p && !part && p != window->parentWidget();
             p = p->parentWidget()) {
            if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) part = true;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && w == area->viewport())
                part = true;
            if (p->isWindow()) break;
        }
        if (part) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
        static const QList<QAccessible::Role> named{QAccessible::StaticText, QAccessible::PushButton,
                                                    QAccessible::Button,     QAccessible::Graphic,
                                                    QAccessible::MenuBar,    QAccessible::ToolBar,
                                                    QAccessible::StatusBar,  QAccessible::LayeredPane};
        const bool control =
            w->focusPolicy() != Qt::NoFocus || named.contains(role) || w->inherits("QAbstractItemView");
        if (control && spokenName(w).isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(),
                                                     QString::fromLatin1(w->metaObject()->className()));
    }
    return unnamed;
}

} // namespace testing
