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
#include <QTimer>

namespace queries {

RemindNotice::RemindNotice(const QString& databasePath, const QString& server, Clock clock, QWidget* owner,
                           QWidget* parent)
    : QLabel(parent), databasePath_(databasePath), server_(server), clock_(std::move(clock)),
      midnight_(new QTimer(this)), owner_(owner) {
    setObjectName(QStringLiteral("RemindNotice"));
    setAccessibleName(QStringLiteral("到期提醒"));
    setCursor(Qt::PointingHandCursor);
    QLabel::hide();
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
    connect(this, &RemindNotice::counted, this, &RemindNotice::show, Qt::QueuedConnection);
    midnight_->setObjectName(QStringLiteral("MidnightTimer"));
    midnight_->setSingleShot(true);
    midnight_->setTimerType(Qt::PreciseTimer);
    connect(midnight_, &QTimer::timeout, this, [this] {
        recount();
        armMidnight();
    });
    recount();
    armMidnight();
}

RemindNotice::~RemindNotice() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void RemindNotice::recount() {
    if (thread_) {
        again_ = true;
        return;
    }
    again_ = false;
    QPointer<RemindNotice> self(this);
    const QString path = databasePath_, server = server_;
    const QDate today = clock_().date();
    thread_ = QThread::create([self, path, server, today] {
        QVector<int> counts;
        try {
            // A connection of its own, so that the windows never wait for the count.
            db::Database own;
            if (server.isEmpty())
                own.open(path);
            else
                own.openServer(server);
            counts = remindCounts(own, today);
        } catch (...) {
            return; // a notice that cannot be counted keeps what it showed
        }
        // The label waits for this thread before it goes, so it is still there to hear.
        emit self->counted(counts);
    });
    connect(thread_, &QThread::finished, this, &RemindNotice::countEnded, Qt::QueuedConnection);
    thread_->start(QThread::LowPriority);
}

void RemindNotice::countEnded() {
    if (!thread_ || !thread_->isFinished()) return;
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    if (again_) recount();
}

QSize RemindNotice::minimumSizeHint() const {
    const QSize whole = QLabel::minimumSizeHint();
    const int first =
        fontMetrics().horizontalAdvance(text().section(QLatin1Char(' '), 0, 0)) + 2 * frameWidth() + 8;
    return {qMin(whole.width(), first), whole.height()};
}

void RemindNotice::waitForCounts() {
    while (thread_) {
        thread_->wait();
        // Shows the counts and ends the thread, which starts the count asked for meanwhile.
        QCoreApplication::sendPostedEvents(this);
        if (thread_ && thread_->isFinished()) countEnded();
    }
}

// A timer that fires a little early counts the same day once more and is armed again for the
// few milliseconds left.
void RemindNotice::armMidnight() {
    const QDateTime now = clock_();
    const QDateTime next(now.date().addDays(1), QTime(0, 0));
    midnight_->start(int(qBound(qint64(1), now.msecsTo(next), qint64(24 * 3600 * 1000))));
}

void RemindNotice::show(const QVector<int>& counts) {
    const QString text = remindNotice(counts);
    setText(text);
    setToolTip(remindNoticeDetail(counts));
    // A screen reader hears the counts, not only what the label is for.
    setAccessibleName(QStringLiteral("到期提醒：") + text);
    setAccessibleDescription(remindNoticeDetail(counts));
    QLabel::show();
}

void RemindNotice::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) showRemind(owner_);
}

RemindNotice* startRemindNotice(QStatusBar* bar, QWidget* owner, RemindNotice::Clock clock) {
    if (!data::database().isOpen()) return nullptr;
    auto* notice = new RemindNotice(data::database().path(), data::server(), std::move(clock), owner, bar);
    if (DM) QObject::connect(DM, &TDM::employeesChanged, notice, &RemindNotice::recount);
    bar->addWidget(notice, 1);
    return notice;
}

} // namespace queries
