#pragma once
// "树节点维护": the name of a new department or group, or a new name for a node.
#include "records/treenodes.h"
#include <QPointer>

#include <QDialog>

class QLineEdit;
class QPushButton;

// Set when "确定" was pressed with an empty name, cleared when it was pressed with a name.
extern bool NodeNameEmpty;

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    enum Mode { NewDepartment = 0, NewGroup = 1, Rename = 2 };

    explicit TForm2(QWidget* parent = nullptr);

    // The node the dialog works on: the future parent (modes 0 and 1) or the node itself (mode 2).
    // For new nodes the number is fixed here, not when "确定" is pressed.
    void setup(const TNodeData& source, int mode);

    const TNodeData& resultRecord() const { return result_; }
    // The insert or rename reached the table; the caller shows the change only then.
    bool saved() const { return saved_; }

    QLineEdit* edtNodeName;
    QLineEdit* edtNodeno;
    QLineEdit* edtParentno;
    QPushButton* btOK;
    QPushButton* btExit;

  public slots:
    void acceptNode();

  private:
    TNodeData source_;
    int mode_ = NewDepartment;
    TNodeData result_;
    QString keptLayer_;
    qint32 keptIcon_ = 0;
    bool saved_ = false;
};

extern QPointer<TForm2> Form2;
