#pragma once
// The layout most of the program's small dialogs share: captions beside their boxes (each caption
// the buddy of its box, so access keys and screen readers find the field), buttons at the right.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QPushButton>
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

// The quick-locate box's rows: 查询条件 with its list of fields, then 查询内容 with the value and the
// button that locates; `labelEnd` follows both captions (a window may write them with "：").
inline QGridLayout* quickLocateGrid(QWidget* box, QWidget* field, QWidget* value, QWidget* locate,
                                    const QString& labelEnd = QString()) {
    auto* grid = new QGridLayout(box);
    auto* conditionLabel = new QLabel(QStringLiteral("查询条件") + labelEnd, box);
    conditionLabel->setBuddy(field);
    auto* valueLabel = new QLabel(QStringLiteral("查询内容") + labelEnd, box);
    valueLabel->setBuddy(value);
    grid->addWidget(conditionLabel, 0, 0);
    grid->addWidget(field, 0, 1, 1, 2);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(value, 1, 1);
    grid->addWidget(locate, 1, 2);
    return grid;
}

// The 确定 / 退出 pair of a small dialog, named BitBtn1 and BitBtn2 unless told otherwise, neither of them
// the default button (Enter moves between the boxes); `exitHint` is the 退出 button's tool tip.
struct OkExitButtons {
    QPushButton* ok;
    QPushButton* exit;
};
inline OkExitButtons okExitButtons(QWidget* parent, const QString& exitHint, const char* okName = "BitBtn1",
                                   const char* exitName = "BitBtn2") {
    OkExitButtons pair{new QPushButton(QStringLiteral("确定"), parent),
                       new QPushButton(QStringLiteral("退出"), parent)};
    pair.ok->setObjectName(QString::fromLatin1(okName));
    pair.ok->setToolTip(QStringLiteral("确定"));
    pair.ok->setAutoDefault(false);
    pair.exit->setObjectName(QString::fromLatin1(exitName));
    pair.exit->setToolTip(exitHint);
    pair.exit->setAutoDefault(false);
    return pair;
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
