#pragma once
// The lookup lists that fill the drop-down boxes of the employee record and its sub-record windows.
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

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

// Replaces the box's whole item list with the list file (matched in the list folder without regard to
// letter case); the text the box shows stays as it was. Throws text::FileError when the file cannot be read.
void loadList(QComboBox* box, const QString& fileName);

} // namespace lookup

// Fills the record form's fourteen list boxes (found among `form`'s children by their names) from
// their list files. The first file that cannot be read stops the loading with its error.
void LoadLookupLists(QWidget* form);
