/*
 * Declares one thin TQueryForm subclass per table family, each fixing its Family in the
 * constructor so the base builds that table's fields, title, scope and grid. It also declares one
 * QPointer to each, which the command functions hand to ShowChildForm. The subclasses add no
 * behaviour of their own.
 */
#pragma once
// The eight universal query windows, one per table, in family order.
#include "queries/queryform.h"

#include <QPointer>

class TBasic_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBasic_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Basic, owner) {}
};

class TBwork_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBwork_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Work, owner) {}
};

class TBSociety_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBSociety_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Society, owner) {}
};

class TBTraining_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBTraining_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Training, owner) {}
};

class TBPrize_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBPrize_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Prize, owner) {}
};

class TBTest_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBTest_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Test, owner) {}
};

class TBTransfer_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBTransfer_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Transfer, owner) {}
};

class TBchanges_Form : public TQueryForm {
    Q_OBJECT
  public:
    explicit TBchanges_Form(QWidget* owner = nullptr) : TQueryForm(queries::Family::Changes, owner) {}
};

// A QPointer becomes null by itself when its window is deleted, so testing it tells whether that
// family's window still exists.
extern QPointer<TBasic_Form> Basic_Form;
extern QPointer<TBwork_Form> Bwork_Form;
extern QPointer<TBSociety_Form> BSociety_Form;
extern QPointer<TBTraining_Form> BTraining_Form;
extern QPointer<TBPrize_Form> BPrize_Form;
extern QPointer<TBTest_Form> BTest_Form;
extern QPointer<TBTransfer_Form> BTransfer_Form;
extern QPointer<TBchanges_Form> Bchanges_Form;
