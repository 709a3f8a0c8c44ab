#pragma once
// Programs and files that ship beside the executable and that this program only starts or opens:
// the backup tool, the updater, the browser and the help file.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace companions {

// How programs are started and files opened; tests replace it to see what would have happened.
class Launcher {
  public:
    virtual ~Launcher() = default;
    virtual bool startProgram(const QString& path, const QStringList& arguments) = 0;
    virtual bool openFile(const QString& path) = 0;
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

// The help file to open: "Help.chm" beside the executable, else "Help.html" beside it, else the
// guide built into the program, written out to a temporary file. Empty only when even that fails.
QString helpFile();
// Opens the help file with the desktop's handler; says so when that fails.
bool openHelp(QWidget* parent);

// Starts this program's own executable again (log in anew); false when it could not be started.
bool restartProgram();

} // namespace companions
