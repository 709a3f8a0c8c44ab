/*
 * The print preview window: a row of eleven picture-only tool buttons, each drawn at run time by
 * glyph, sits above a report::PreviewControl that fills the rest of the window, and each button is
 * wired to one preview action. The first TForm3 made registers itself in Form3, and its destructor
 * clears that pointer, so later code can find and reuse the one window. Key presses that reach the
 * dialog or the preview control go first to the control's handleKey, and only keys it does not
 * handle go on to QDialog. Each time the window is activated, the zoom goes back to 100% and that
 * button is checked.
 */
#include "exchange/preview.h"

#include "platform/report/previewcontrol.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

// Being a QPointer, it also becomes null if the dialog is deleted by a route other than the
// destructor's own reset.
QPointer<TForm3> Form3;

namespace {

// Small drawn glyphs, so the buttons need no image files.
QIcon glyph(int kind) {
    // Kinds 1 to 11 each draw one button's picture on a transparent 24×24 pixmap; any other kind
    // falls through the switch and gives a fully transparent icon.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x40, 0x80);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    // Draws a white sheet outlined with the current pen, then restores the empty brush so later
    // shapes stay outlines.
    auto page = [&](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    };
    // A solid arrowhead 6 px wide and 12 px tall (y 6 to 18) whose left edge is at x: pointing
    // left, its tip is at x and its base at x+6; for example, triangle(9, true) has its tip at 9
    // and its base at 15.
    auto triangle = [&](qreal x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 6, 6);
            path.lineTo(x, 12);
            path.lineTo(x + 6, 18);
        } else {
            path.moveTo(x, 6);
            path.lineTo(x + 6, 12);
            path.lineTo(x, 18);
        }
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    // The small bold font is used only by kind 1's "100" label.
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    // Kinds follow the order of the button table below: 1–3 zoom, 4–7 paging, 8–10 file actions,
    // 11 close. Kind 4 puts a bar at x 5–7 before two left arrows; kind 7 mirrors it.
    switch (kind) {
    case 1:
        page(QRectF(5, 3, 14, 18));
        p.drawText(QRectF(0, 5, 24, 14), Qt::AlignCenter, QStringLiteral("100"));
        break;
    case 2:
        page(QRectF(7, 3, 10, 18));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.drawLine(QPointF(12, 1), QPointF(12, 23));
        break;
    case 3:
        page(QRectF(2, 5, 20, 16));
        p.drawLine(QPointF(4, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 9), QPointF(7, 7));
        p.drawLine(QPointF(20, 9), QPointF(17, 7));
        break;
    case 4:
        p.fillRect(QRectF(5, 6, 2, 12), ink);
        triangle(9, true);
        triangle(15, true);
        break;
    case 5:
        triangle(9, true);
        break;
    case 6:
        triangle(9, false);
        break;
    case 7:
        triangle(3, false);
        triangle(9, false);
        p.fillRect(QRectF(17, 6, 2, 12), ink);
        break;
    case 8:
        p.setBrush(QColor(0xf0, 0xd0, 0x60));
        p.drawRect(QRectF(3, 8, 18, 12));
        p.drawRect(QRectF(3, 5, 8, 3));
        break;
    case 9:
        p.setBrush(QColor(0x60, 0x80, 0xc0));
        p.drawRect(QRectF(4, 4, 16, 16));
        p.fillRect(QRectF(8, 5, 8, 5), Qt::white);
        break;
    case 10:
        p.setBrush(QColor(0xd8, 0xd8, 0xd8));
        p.drawRect(QRectF(3, 10, 18, 8));
        page(QRectF(7, 3, 10, 7));
        page(QRectF(7, 15, 10, 6));
        break;
    case 11:
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 2.4));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    return QIcon(pm);
}

} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Only the first dialog made registers itself; a second TForm3 leaves Form3 pointing at the
    // first one.
    if (!Form3) Form3 = this;

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);
    struct ButtonDef {
        QToolButton** button;
        const char* name;
        const char* hint;
        int glyph;
    };
    // One row per button: the constructor stores the new button through the member pointer, and
    // the glyph number doubles as the group marker used for spacing below.
    const ButtonDef buttons[] = {
        {&frSpeedButton2, "frSpeedButton2", "图像放大到100%", 1},
        {&frSpeedButton1, "frSpeedButton1", "图像放大到适合", 2},
        {&frSpeedButton3, "frSpeedButton3", "图像放大到页宽", 3},
        {&frSpeedButton4, "frSpeedButton4", "最前页", 4},
        {&frSpeedButton5, "frSpeedButton5", "上一页", 5},
        {&frSpeedButton6, "frSpeedButton6", "下一页", 6},
        {&frSpeedButton7, "frSpeedButton7", "最后页", 7},
        {&frSpeedButton8, "frSpeedButton8", "打开报表", 8},
        {&frSpeedButton9, "frSpeedButton9", "保存报表", 9},
        {&frSpeedButton10, "frSpeedButton10", "打印报表", 10},
        {&frSpeedButton11, "frSpeedButton11", "关闭预览", 11},
    };
    for (const ButtonDef& s : buttons) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QLatin1String(s.name));
        b->setToolTip(QString::fromUtf8(s.hint));
        // Icon-only buttons have no visible text, so the hint also serves as the accessible name.
        b->setAccessibleName(QString::fromUtf8(s.hint)); // the buttons show a picture only
        b->setIcon(glyph(s.glyph));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        // Clicking a button does not take keyboard focus away from the preview control, so its key
        // handling keeps working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        *s.button = b;
        row->addWidget(b);
        // Gaps after glyphs 3, 7 and 10 separate the zoom, paging, file and close groups.
        if (s.glyph == 3 || s.glyph == 7 || s.glyph == 10) row->addSpacing(10);
    }
    row->addStretch(1);

    // The exclusive group only keeps one zoom button looking checked; the zoom itself is changed
    // by the clicked connections below.
    m_zoomGroup = new QButtonGroup(this);
    m_zoomGroup->setExclusive(true);
    for (QToolButton* b : {frSpeedButton2, frSpeedButton1, frSpeedButton3}) {
        b->setCheckable(true);
        m_zoomGroup->addButton(b);
    }
    // Matches the 100% zoom that FormActivate applies on every activation.
    frSpeedButton2->setChecked(true);

    frPreview1 = new report::PreviewControl(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(frPreview1, 1);
    // Focusing the dialog focuses the preview, and the filter sends the preview's own key presses
    // through eventFilter.
    setFocusProxy(frPreview1);
    frPreview1->installEventFilter(this);
    resize(1000, 760);

    connect(frSpeedButton1, &QToolButton::clicked, this, [this] { frPreview1->fitWholePage(); });
    connect(frSpeedButton2, &QToolButton::clicked, this, [this] { frPreview1->setZoomPercent(100); });
    connect(frSpeedButton3, &QToolButton::clicked, this, [this] { frPreview1->fitPageWidth(); });
    connect(frSpeedButton4, &QToolButton::clicked, this, [this] { frPreview1->first(); });
    connect(frSpeedButton5, &QToolButton::clicked, this, [this] { frPreview1->prior(); });
    connect(frSpeedButton6, &QToolButton::clicked, this, [this] { frPreview1->next(); });
    connect(frSpeedButton7, &QToolButton::clicked, this, [this] { frPreview1->last(); });
    connect(frSpeedButton8, &QToolButton::clicked, this, [this] { frPreview1->loadFromFile(); });
    connect(frSpeedButton9, &QToolButton::clicked, this, [this] { frPreview1->saveToFile(); });
    connect(frSpeedButton10, &QToolButton::clicked, this, [this] { frPreview1->print(); });
    // The close button ends exec() with Accepted, while closing from the title bar goes through
    // QDialog's close handling and rejects.
    connect(frSpeedButton11, &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TForm3::~TForm3() {
    // Only the registered dialog clears the pointer, so destroying some other TForm3 leaves Form3
    // intact.
    if (Form3 == this) Form3 = nullptr;
}

int TForm3::showModal() {
    // Modality and the maximised state are applied again on every call, so a window the user
    // restored opens maximised next time; exec() blocks until done() is called.
    setWindowModality(Qt::ApplicationModal);
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

bool TForm3::event(QEvent* e) {
    // Every activation, including a return from another window, resets the zoom to 100%, so an
    // earlier zoom choice is dropped.
    if (e->type() == QEvent::WindowActivate) FormActivate();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys sent to the dialog itself are consumed here when the preview control handles them.
        if (frPreview1->handleKey(k->key(), k->modifiers())) return true;
    }
    return QDialog::event(e);
}

// Key preview: keys pressed anywhere in the window go to the preview control's keyboard handling.
bool TForm3::eventFilter(QObject* watched, QEvent* e) {
    // Keys the control handles are stopped here, before the watched object's own key handling sees
    // them; all other keys carry on as usual.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (frPreview1->handleKey(k->key(), k->modifiers())) return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TForm3::FormActivate() {
    // Checks the 100% button and sets the zoom together, so the button state and the real zoom
    // stay in step.
    frSpeedButton2->setChecked(true);
    frPreview1->setZoomPercent(100);
}
