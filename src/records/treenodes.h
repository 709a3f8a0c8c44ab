#pragma once
// Department tree rows (tb1) and the numbering of new nodes.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace db {
class Database;
class Dataset;
} // namespace db

// The record each loaded tree node carries.
struct TNodeData {
    QString nodeid;
    QString nodename;
    QString parentid;
    QString layer;
    qint32 icoindex = 0;

    bool isRoot() const { return parentid == QLatin1String("-1"); }
};
Q_DECLARE_METATYPE(TNodeData)

namespace records {

// A number for a new node could not be made; what() / text() is the whole message for the user.
class NodeNumberError : public std::runtime_error {
  public:
    explicit NodeNumberError(const QString& message)
        : std::runtime_error(message.toStdString()), text_(message) {}
    const QString& text() const { return text_; }

  private:
    QString text_;
};

inline constexpr int kMaxSerial = 999;

// The current row of a dataset over tb1 as a node record.
TNodeData nodeFromRow(db::Dataset& ds);

// A layer held as text, plus one.
QString layerPlusOne(const QString& layer);

// The serial after the one that ends `maxCode` ("000_002_004" -> "005"). Throws NodeNumberError
// (without the leading failure text) when the serials are used up or the code does not end in one.
QString nextSerial(const QString& maxCode);

// The number for a new child of `parent`: children of a root row are "000_" + serial over the
// whole layer, others parent's number + "_" + serial among its siblings. Throws NodeNumberError
// with the full message when it cannot be made.
QString NewNodeNo(db::Database& db, const TNodeData& parent);

// Gives node `nodeid` the name `name`. Throws what the database throws.
void renameNode(db::Database& db, const QString& nodeid, const QString& name);

// Inserts `node`, a new child of `parent`. Its number was made earlier and may have been taken by
// another clerk since: then it gets the next free one. Check and insert are one transaction that
// keeps other writers of tb1 out, so two nodes never share a number. Returns the node as saved;
// throws NodeNumberError or what the database throws (nothing is saved then).
TNodeData insertNode(db::Database& db, TNodeData node, const TNodeData& parent);

// Makes a child of `parent` named `name`: a department under a root, a group under any other node.
// Returns it as saved; throws as insertNode does.
TNodeData makeChildNode(db::Database& db, const TNodeData& parent, const QString& name);

// The first root of the tree (the company), or a record without a number when there is none.
TNodeData rootNode(db::Database& db);

// Employees not filed under any node (no nodeid) whose 隶属部门 is `name`.
int unfiledNamed(db::Database& db, const QString& name);
// Files those employees under `node`; returns how many.
int fileUnfiledUnder(db::Database& db, const TNodeData& node);

struct FilingByName {
    int filed = 0;         // employees filed
    int withoutNode = 0;   // unfiled employees left: no node has their 隶属部门, or it is empty
    QStringList ambiguous; // names more than one node has: their employees are left unfiled
};
// Every unfiled employee whose 隶属部门 is the name of exactly one node, filed under that node; one
// transaction.
FilingByName fileAllByName(db::Database& db);

enum class NodeDeletion { Deleted, HasChildren };

// Deletes `node` unless it has children; the check and the delete are one transaction, so a child
// added meanwhile by another clerk is never orphaned.
NodeDeletion deleteNode(db::Database& db, const TNodeData& node);

} // namespace records
