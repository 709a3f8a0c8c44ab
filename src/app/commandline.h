#pragma once
// The main program's command line, read before any window or display is needed.
#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    enum class Action { Run, Help, Version, Copy, Error };
    Action action = Action::Run;
    QString error; // for Error: one line naming what was not understood
};

// `arguments` without the program's name. Its own options, each once: --server NAME, --copy-to-server
// NAME, --copy-from-server NAME, --help (-h), --version (-v); Qt's own options pass. Anything else is
// an error.
CommandLine parseCommandLine(const QStringList& arguments, bool chinese);

// The usage, naming the data folder and how it was chosen.
QString helpText(bool chinese, const QString& program, const QString& dataFolder, const QString& why);
QString versionText(const QString& program);

} // namespace app
