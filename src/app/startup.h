#pragma once

class QApplication;

namespace app {
// Everything the program does from the main routine on: the data modules, the login and the
// message loop. Returns the process exit code.
int run(QApplication& application);

// Application-wide settings that every start makes: title, font, Chinese texts in Qt's own dialogs.
void setupApplication(QApplication& app);

// The steps before the login, in their order (used by run and by tests).
void createMainWindow();
void createDataModules();
// Asks for the first administrator when there is no account; false when the user gave up.
bool ensureFirstAdministrator();
} // namespace app
