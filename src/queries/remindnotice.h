#pragma once
// After login the status bar tells what falls due: contracts and probations ending this month (and
// today) and today's birthdays. The engine counts them on a connection of its own in the background,
// so the main window shows at once; a click on the notice opens the reminders. The notice counts
// again whenever employees are saved, imported or deleted, and when the day changes at midnight.
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QVector>

#include <functional>

class QStatusBar;
class QThread;
class QTimer;

namespace queries {

class RemindNotice : public QLabel {
    Q_OBJECT
  public:
    // The time of day the notice counts for; tests put their own in.
    using Clock = std::function<QDateTime()>;

    // Counts for the clock's date in the database file `databasePath`, or on the database server when
    // `server` (libpq's connection settings) is given.
    RemindNotice(const QString& databasePath, const QString& server, Clock clock, QWidget* owner,
                 QWidget* parent = nullptr);
    ~RemindNotice() override;
    // On a narrow screen the notice gives way to the status bar's panels down to its first count (its
    // tooltip tells it all).
    QSize minimumSizeHint() const override;
    // Blocks until no count is running or waiting, and shows the last one (tests).
    void waitForCounts();
    // Fires at the clock's next midnight.
    QTimer* midnightTimer() const { return midnight_; }

  public slots:
    // Counts again for the clock's date; asked while a count runs, one more follows it.
    void recount();

  signals:
    void counted(const QVector<int>& counts);

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void show(const QVector<int>& counts);
    void countEnded();
    void armMidnight();

    QString databasePath_, server_;
    Clock clock_;
    QThread* thread_ = nullptr;
    bool again_ = false;
    QTimer* midnight_;
    QWidget* owner_;
};

// Adds the notice to the bar, counted in the program's database for the clock's date (the system's
// when none is given) and again whenever the data module notes changed employees.
RemindNotice* startRemindNotice(QStatusBar* bar, QWidget* owner, RemindNotice::Clock clock = {});

} // namespace queries
