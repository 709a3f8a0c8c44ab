#pragma once
// Programs and files that ship beside the executable: the backup tool, the updater and the browser,
// which this program only starts, and the guide, which it shows itself.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

namespace companions {

// How programs are started and files opened; tests replace it to see what would have happened.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual bool startProgram(const QString& path, const QStringList& arguments) = 0;
    virtual void quitApplication() = 0;
};

// Replaces the launcher; returns the previous one. Null restores the default.
std::unique_ptr<Launcher> setLauncher(std::unique_ptr<Launcher> launcher);
Launcher& launcher();

// The companion program beside the executable: `name` itself ("bak.exe"), or the same name without
// ".exe" (the form it takes on this platform), letter case disregarded. Empty when neither is there.
QString findProgram(const QString& name);

// Starts the companion program; when it is missing or cannot be started the user is told so
// and false comes back (the program goes on running).
bool startCompanion(QWidget* parent, const QString& name);

// The guide to show: "Help.html" beside the executable, else the copy built into the program.
QUrl helpSource();

// Starts this program's own executable again (log in anew); false when it could not be started.
bool restartProgram();

} // namespace companions
