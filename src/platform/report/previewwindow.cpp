/*
 * A dialog that opens maximized, with a toolbar above a PreviewControl. The toolbar's buttons call
 * the control's zoom, paging, file, print and find methods, and the control's pageChanged signal
 * keeps the page label current.
 */
#include "platform/report/previewwindow.h"

#include "platform/report/previewcontrol.h"

#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);
    auto* bar = new QToolBar(this);
    m_preview = new PreviewControl(this);
    m_pageLabel = new QLabel(this);
    // A lambda, because setZoomPercent needs the percentage.
    bar->addAction(QStringLiteral("100%"), m_preview, [this] { m_preview->setZoomPercent(100); });
    bar->addAction(QStringLiteral("整页"), m_preview, &PreviewControl::fitWholePage);
    bar->addAction(QStringLiteral("页宽"), m_preview, &PreviewControl::fitPageWidth);
    bar->addSeparator();
    bar->addAction(QStringLiteral("首页"), m_preview, &PreviewControl::first);
    bar->addAction(QStringLiteral("上页"), m_preview, &PreviewControl::prior);
    bar->addAction(QStringLiteral("下页"), m_preview, &PreviewControl::next);
    bar->addAction(QStringLiteral("末页"), m_preview, &PreviewControl::last);
    bar->addSeparator();
    // qOverload selects the argument-free overloads, which ask for a file name or a search text.
    bar->addAction(QStringLiteral("打开"), m_preview, qOverload<>(&PreviewControl::loadFromFile));
    bar->addAction(QStringLiteral("保存"), m_preview, qOverload<>(&PreviewControl::saveToFile));
    bar->addAction(QStringLiteral("打印"), m_preview, &PreviewControl::print);
    bar->addAction(QStringLiteral("查找"), m_preview, qOverload<>(&PreviewControl::find));
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::accept);
    bar->addSeparator();
    bar->addWidget(m_pageLabel);
    connect(m_preview, &PreviewControl::pageChanged, this, [this](int page, int count) {
        m_pageLabel->setText(QStringLiteral("  第 %1 页，共 %2 页").arg(page).arg(count));
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_preview, 1);
    resize(1000, 760);
}

void PreviewWindow::keyPressEvent(QKeyEvent* e) {
    // Keys go to the preview first. Unused ones reach QDialog, which for example closes the dialog
    // on Escape.
    if (!m_preview->handleKey(e->key(), e->modifiers())) QDialog::keyPressEvent(e);
}

} // namespace report
