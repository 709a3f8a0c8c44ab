#pragma once
// After login the status bar tells what falls due: contracts and probations ending this month (and
// today) and today's birthdays. The engine counts them on a connection of its own in the background,
// so the main window shows at once; a click on the notice opens the reminders.
#include <QDate>
#include <QLabel>
#include <QVector>

class QStatusBar;
class QThread;

namespace queries {

class RemindNotice : public QLabel {
    Q_OBJECT
  public:
    // Counts for `today` in the database file `databasePath`, or on the database server when
    // `server` (libpq's connection settings) is given.
    RemindNotice(const QString& databasePath, const QString& server, const QDate& today, QWidget* owner,
                 QWidget* parent = nullptr);
    ~RemindNotice() override;
    // On a narrow screen the notice gives way to the status bar's panels down to its first count (its
    // tooltip tells it all).
    QSize minimumSizeHint() const override;
    // Blocks until the background count is over (tests).
    void waitForCounts();

  signals:
    void counted(const QVector<int>& counts);

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void show(const QVector<int>& counts);
    QThread* thread_ = nullptr;
    QWidget* owner_;
};

// Adds the notice to the bar for today's date, counted in the program's database.
RemindNotice* startRemindNotice(QStatusBar* bar, QWidget* owner);

} // namespace queries
