#pragma once
// The lookup lists that fill the drop-down boxes of the employee record and its sub-record windows.
#include <QList>
#include <QString>
#include <QStringList>

namespace lookup {

// One list of the basic-data window: its caption there and the file it edits.
struct EditorList {
    QString caption;
    QString file;
};
// The sixteen lists of the basic-data window, in the order of its choices.
const QList<EditorList>& editorLists();

// One list of the employee record form: the box it fills and the file it reads.
struct FormList {
    QString control;
    QString file;
};
// The lists LoadLookupLists reads, in reading order.
const QList<FormList>& recordFormLists();

} // namespace lookup
