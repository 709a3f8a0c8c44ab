#pragma once
// The import's question about the departments a sheet names and the tree does not have: make them
// under the company, or under a node the clerk picks, or leave their employees unfiled.
#include "records/treenodes.h"

#include <QDialog>

class QPushButton;
class TDeptTreeView;

namespace records {

// Picks the node new departments go under.
class ParentPicker : public QDialog {
    Q_OBJECT
  public:
    explicit ParentPicker(QWidget* parent = nullptr);
    TDeptTreeView* tree() const { return tree_; }
    QPushButton* okButton() const { return ok_; }
    // The node picked; a record without a number when none is.
    TNodeData picked() const;

  private:
    TDeptTreeView* tree_;
    QPushButton* ok_;
};

// Fills exchange::departmentQuestion.
void registerImportDepartments();

} // namespace records
