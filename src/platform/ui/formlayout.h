#pragma once
// The layout most of the program's small dialogs share: captions beside their boxes (each caption
// the buddy of its box, so access keys and screen readers find the field), buttons at the right.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QToolButton>

namespace dbui {

inline QGridLayout* labelledRows(QWidget* labelParent, const QList<QPair<QString, QWidget*>>& rows,
                                 QWidget* layoutParent = nullptr) {
    auto* grid = new QGridLayout(layoutParent);
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, labelParent);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    return grid;
}

inline QHBoxLayout* buttonRow(const QList<QWidget*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    return row;
}

// A flat tool-bar button showing its caption only, named for tests and hinted.
inline QToolButton* textToolButton(QWidget* parent, const char* name, const QString& text,
                                   const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace dbui
