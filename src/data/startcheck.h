#pragma once
#include <QString>

namespace data {

// Before any data module: makes a new installation when there is none and opens the program's
// database. Returns empty when it is open, else one message for the clerk saying what is wrong,
// where (the data folder's full path) and what to do.
QString openDataForStart();

// A data module whose creation fails reports it; the modules made after it leave their steps undone,
// so that one problem gives one message. startDataModules() begins a new set.
void startDataModules();
bool dataModuleFailed();
void noteDataModuleFailed();

} // namespace data
