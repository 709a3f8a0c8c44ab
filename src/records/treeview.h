#pragma once
// The department tree view shared by the records centre and the department picker: nodes are read
// one level at a time, each unread node carrying a "hide" placeholder child for its expand button.
#include "records/treenodes.h"

#include <QTreeWidget>

class QAction;
class QMenu;

class TDeptTreeView : public QTreeWidget {
    Q_OBJECT
  public:
    enum class Flavour { RecordsCentre, Picker };

    explicit TDeptTreeView(Flavour flavour, QWidget* parent = nullptr);

    void LoadRootNodes();
    // Replaces the node's placeholder by its child rows; true when child rows were loaded.
    bool LoadChildNodes(QTreeWidgetItem* node);
    // Throws the node's children away and reads them again.
    void refreshNode(QTreeWidgetItem* node);
    // Shows `record` once under `parent` and returns its view node.
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const TNodeData& record);

    static bool hasRecord(const QTreeWidgetItem* item);
    static TNodeData record(const QTreeWidgetItem* item);
    static bool isPlaceholder(const QTreeWidgetItem* item);
    QTreeWidgetItem* selectedNode() const;
    QTreeWidgetItem* findNode(const QString& nodeid) const; // among the loaded nodes

    QMenu* ppmDBtree;
    QAction* pmAddDept;
    QAction* pmAddGrup;
    QAction* pmEditSelNode;
    QAction* pmDelSelNode;
    QAction* pmExtendedAll;
    QAction* pmCollapse;
    QAction* pmRefresh;
    QAction* pmFileByName;

  public slots:
    void pmAddDeptClick();
    void pmAddGrupClick();
    void pmEditSelNodeClick();
    void pmDelSelNodeClick();
    void pmExtendedAllClick();
    void pmCollapseClick();
    void pmRefreshClick();
    void pmFileByNameClick();

  signals:
    // A click in the view; the window decides what it means.
    void dbtreeClick();

  private slots:
    void dbtreeExpanding(QTreeWidgetItem* node);
    void dbtreeChanging(QTreeWidgetItem* current);

  private:
    QTreeWidgetItem* makeNode(const TNodeData& record);
    void addNodeCommand(int mode);
    static void reopenNodeRows();
    // After a node is made or renamed: offers to file the unfiled employees whose 隶属部门 is its name.
    void offerFiling(const TNodeData& node);

    Flavour flavour_;
};
