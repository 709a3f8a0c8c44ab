#pragma once
// Filling drop-down boxes from the lookup list files.
#include <QString>

class QComboBox;
class QWidget;

namespace lookup {

// Replaces the box's whole item list with the list file (matched in the list folder without regard to
// letter case); the text the box shows stays as it was. Throws text::FileError when the file cannot be read.
void loadList(QComboBox* box, const QString& fileName);

} // namespace lookup

// Fills the record form's fourteen list boxes (found among `form`'s children by their names) from
// their list files. The first file that cannot be read stops the loading with its error.
void LoadLookupLists(QWidget* form);
