/*
 * Opens each side register through ShowChildForm with that register's global window pointer, so an
 * open window is reused; each returns the window it shows.
 */
#include "registers/commands.h"
#include "registers/addressbook.h"
#include "registers/basicdata.h"
#include "registers/chitty.h"
#include "registers/unitinfo.h"

namespace registers {

QWidget* showBasicData(QWidget* owner) {
    return ShowChildForm(DefinitionForm, owner);
}

QWidget* showUnitInfo(QWidget* owner) {
    return ShowChildForm(UnitInfoForm, owner);
}

QWidget* showCertificates(QWidget* owner) {
    return ShowChildForm(Chitty_Form, owner);
}

QWidget* showAddressBook(QWidget* owner) {
    return ShowChildForm(AddBook_Form, owner);
}

} // namespace registers
