/*
 * Fills drop-down boxes from list files. Data-bound boxes take the new items through their own
 * setItems. Plain boxes are cleared and refilled with the shown text kept. LoadLookupLists walks
 * the record form's list table and loads every box it finds by name.
 */
#include "records/lookupboxes.h"
#include "platform/text/listfile.h"
#include "platform/ui/dbcontrols.h"
#include "store/lookuplists.h"

#include <QComboBox>
#include <QWidget>

namespace lookup {

void loadList(QComboBox* box, const QString& fileName) {
    const QStringList items = text::readList(fileName);
    if (auto* bound = qobject_cast<dbui::DBComboBox*>(box)) {
        bound->setItems(items);
        return;
    }
    // Only the offered choices change: the box keeps showing (and its field keeps) the value it had.
    const QString shown = box->currentText();
    // Signals are blocked so that clearing and refilling reports no change of item, and the
    // earlier blocked state is restored afterwards. In a non-editable box, a shown text missing
    // from the new list gives index -1, which means no selection.
    const bool blocked = box->blockSignals(true);
    box->clear();
    box->addItems(items);
    if (box->isEditable())
        box->setEditText(shown);
    else
        box->setCurrentIndex(items.indexOf(shown));
    box->blockSignals(blocked);
}

} // namespace lookup

void LoadLookupLists(QWidget* form) {
    for (const lookup::FormList& list : lookup::recordFormLists()) {
        auto* box = form->findChild<QComboBox*>(list.control);
        // A list whose box is not on this form is skipped.
        if (!box) continue;
        lookup::loadList(box, list.file);
    }
}
