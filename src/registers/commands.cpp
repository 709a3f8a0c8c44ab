#include "registers/commands.h"
#include "registers/basicdata.h"
#include "registers/unitinfo.h"

namespace registers {

QWidget* showBasicData(QWidget* owner) {
    return ShowChildForm(DefinitionForm, owner);
}

QWidget* showUnitInfo(QWidget* owner) {
    return ShowChildForm(UnitInfoForm, owner);
}

} // namespace registers
