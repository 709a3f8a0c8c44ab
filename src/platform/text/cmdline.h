#pragma once
// What both programs share on the command line: the language of their texts there, their version and
// the options that belong to Qt rather than to them.
#include "platform/text/appdirs.h"

#include <QString>

namespace text {

// The language of --help and of the errors about arguments: the first of LC_ALL, LC_MESSAGES and LANG
// that is set decides. Chinese for zh_* and for a locale without a language (C, POSIX, none at all),
// English for any other language.
bool chineseCommandLine();

// "1.10", the version the build and the package carry.
QString programVersion();

// Whether `argument` is one of Qt's own options ("-platform xcb", "-style=fusion", "-reverse", …), which
// a desktop or session manager may pass; `takesValue` says whether the next argument belongs to it.
bool isQtOption(const QString& argument, bool* takesValue);

// Why the data folder is where it is, in a sentence for --help and the about box.
QString dataFolderReason(const DataFolderChoice& choice, bool chinese);

} // namespace text
