#pragma once
#include <QStringList>
#include <memory>

class QApplication;
class QLockFile;

namespace app {
// Everything the program does from the main routine on: the data modules, the login and the
// message loop. Returns the process exit code.
int run(QApplication& application);

// Qt's own dialogs take some texts from the system locale rather than the program's default one (the
// file dialog's dates read "13 Dec 2026" under LANG=C): makes the process's locale Chinese. Call it
// before the application object exists.
void useChineseSystemLocale();

// Application-wide settings that every start makes: title, font, Chinese texts in Qt's own dialogs.
void setupApplication(QApplication& app);

// The steps before the login, in their order (used by run and by tests).
void createMainWindow();
// False when the data could not be opened or a data module failed (told once, in one box).
bool createDataModules();
// Asks for the first administrator when there is no account; false when the user gave up.
bool ensureFirstAdministrator();
// `hr --copy-to-server NAME` / `--copy-from-server NAME`: copies the file in the data directory to the
// server named in data/server.ini or back, printing a count per table. Needs no display. Returns the
// exit code (0 copied, 1 failed, 2 arguments not understood).
int copyCommand(const QStringList& arguments);
// Marks the database file as in use by this copy of the program: a lock file beside it (the file's
// name + ".lock", holding the process and the computer), kept while the returned object lives. When
// another running copy already holds it, the clerk is told once and the run goes on without it (null
// is returned); a lock left by a copy that has ended is taken over without a word.
std::unique_ptr<QLockFile> claimDatabaseFile(const QString& database);
} // namespace app
