#include "queries/remindnotice.h"

#include "data/datamodules.h"
#include "data/server.h"
#include "platform/db/database.h"
#include "queries/commands.h"
#include "queries/remindstatements.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QThread>

namespace queries {

RemindNotice::RemindNotice(const QString& databasePath, const QString& server, const QDate& today, QWidget* owner,
                           QWidget* parent)
    : QLabel(parent), owner_(owner) {
    setObjectName(QStringLiteral("RemindNotice"));
    setAccessibleName(QStringLiteral("到期提醒"));
    setCursor(Qt::PointingHandCursor);
    QLabel::hide();
    QPointer<RemindNotice> self(this);
    thread_ = QThread::create([self, databasePath, server, today] {
        QVector<int> counts;
        try {
            // A connection of its own, so that the windows never wait for the count.
            db::Database own;
            if (server.isEmpty())
                own.open(databasePath);
            else
                own.openServer(server);
            counts = remindCounts(own, today);
        } catch (...) {
            return; // a notice that cannot be counted is simply not shown
        }
        // The label waits for this thread before it goes, so it is still there to hear.
        emit self->counted(counts);
    });
    connect(this, &RemindNotice::counted, this, &RemindNotice::show, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
}

RemindNotice::~RemindNotice() {
    thread_->wait();
    delete thread_;
}

QSize RemindNotice::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const int first = fontMetrics().horizontalAdvance(text().section(QLatin1Char(' '), 0, 0)) + 2 * frameWidth() + 8;
    return {qMin(whole.width(), first), whole.height()};
}

void RemindNotice::waitForCounts() {
    thread_->wait();
    QCoreApplication::sendPostedEvents(this);
}

void RemindNotice::show(const QVector<int>& counts) {
    setText(remindNotice(counts));
    setToolTip(remindNoticeDetail(counts));
    QLabel::show();
}

void RemindNotice::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) showRemind(owner_);
}

RemindNotice* startRemindNotice(QStatusBar* bar, QWidget* owner) {
    if (!data::database().isOpen()) return nullptr;
    auto* notice = new RemindNotice(data::database().path(), data::server(), QDate::currentDate(), owner, bar);
    bar->addWidget(notice, 1);
    return notice;
}

} // namespace queries
