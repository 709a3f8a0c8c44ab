/*
 * Implements the help window and keeps it to one window: showHelp holds it in a static guarded
 * pointer and creates it only when none exists. It then loads the guide from
 * companions::helpSource and brings the window forward.
 */
#include "app/helpwindow.h"
#include "app/companions.h"

#include <QPointer>
#include <QVBoxLayout>

THelp_Form::THelp_Form(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("Help_Form"));
    setWindowTitle(QStringLiteral("帮助"));
    setAttribute(Qt::WA_DeleteOnClose);
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    Browser->setAccessibleName(QStringLiteral("帮助内容"));
    // Links outside the guide are handed to the desktop; the guide itself never needs it.
    Browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Browser);
    resize(820, 640);
}

void THelp_Form::showGuide(const QUrl& source) {
    Browser->setSource(source, QTextDocument::HtmlResource);
    if (!Browser->documentTitle().isEmpty()) setWindowTitle(Browser->documentTitle());
}

THelp_Form* showHelp(QWidget* owner) {
    static QPointer<THelp_Form> window;
    // WA_DeleteOnClose deletes the window when it closes and the pointer turns null, so the next
    // call builds a new window with the owner given then.
    if (!window) window = new THelp_Form(owner);
    window->showGuide(companions::helpSource());
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
