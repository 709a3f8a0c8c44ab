#pragma once
// How the records centre hands an employee to the employee record form. The form's unit fills the
// hooks (its registration runs at start-up); tests put their own in.
#include <QWidget>
#include <functional>

// 1 when the record form is opened on a newly appended employee, 0 for an existing one.
inline int IsNewRecord = 0;

namespace records {

// Opens the employee record form (TData_Frm, through ShowChildForm) owned by `owner`, on the record
// where File_Table1 stands; returns the form.
inline std::function<QWidget*(QWidget* owner)> openRecordForm;

// The form's category view: 0 in service, 1 departed, 2 probation.
inline std::function<void(QWidget* form, int view)> setCategoryView;

} // namespace records
