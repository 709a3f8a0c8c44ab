/*
 * Defines the eight guarded pointers declared in the header; each starts null, as a default
 * QPointer does.
 */
#include "queries/familyforms.h"

QPointer<TBasic_Form> Basic_Form;
QPointer<TBwork_Form> Bwork_Form;
QPointer<TBSociety_Form> BSociety_Form;
QPointer<TBTraining_Form> BTraining_Form;
QPointer<TBPrize_Form> BPrize_Form;
QPointer<TBTest_Form> BTest_Form;
QPointer<TBTransfer_Form> BTransfer_Form;
QPointer<TBchanges_Form> Bchanges_Form;
