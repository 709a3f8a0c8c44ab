/*
 * Works on the node tree in table tb1, whose rows carry nodeid, nodename, parentid, layer and
 * icoindex, and on filing FileData rows under its nodes. A child number is the parent's nodeid, an
 * underscore and a three-digit serial one above the largest sibling's; the root's children take a
 * 000_ prefix instead. Inserts and deletes run in a transaction that also locks tb1 on a server
 * engine. Filing matches 隶属部门 to a node name only when exactly one node has that name.
 */
#include "records/treenodes.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QList>

namespace records {

TNodeData nodeFromRow(db::Dataset& ds) {
    TNodeData n;
    n.nodeid = ds.fieldByName(QStringLiteral("nodeid")).asString();
    n.nodename = ds.fieldByName(QStringLiteral("nodename")).asString();
    n.parentid = ds.fieldByName(QStringLiteral("parentid")).asString();
    n.layer = ds.fieldByName(QStringLiteral("layer")).asString();
    n.icoindex = qint32(ds.fieldByName(QStringLiteral("icoindex")).asInteger());
    return n;
}

// Blanks around the number are trimmed, and text that is not an integer counts as 0; " 2" gives
// "3" and "" gives "1".
QString layerPlusOne(const QString& layer) {
    return QString::number(layer.trimmed().toInt() + 1);
}

// Reads the last three characters of the largest existing number, so "001_004" gives 4 and returns
// "005". Text shorter than three characters, or whose last three do not parse as an integer, is
// rejected.
QString nextSerial(const QString& maxCode) {
    bool ok = false;
    const int n = maxCode.right(3).toInt(&ok);
    if (!ok || maxCode.size() < 3)
        throw NodeNumberError(QStringLiteral("\"%1\" 不是有效的节点号").arg(maxCode));
    // Three digits only: a thousandth sibling would wrap round to "000" and clash.
    if (n + 1 > kMaxSerial)
        throw NodeNumberError(QStringLiteral("同一层下最多只能有 %1 个节点，不能再添加").arg(kMaxSerial));
    return QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

namespace {
// Takes the text of the two error types this module handles and falls back to what() for any other
// exception.
QString errorText(const std::exception& e) {
    if (auto* ne = dynamic_cast<const NodeNumberError*>(&e)) return ne->text();
    if (auto* se = dynamic_cast<const db::SqlError*>(&e)) return se->text();
    return QString::fromStdString(e.what());
}
} // namespace

// The first query returns the source's parentid only if a row matches nodeid, parentid and layer
// together; otherwise it gives empty. Example: parent 001_002 at layer 2, whose largest child is
// 001_002_004, yields 001_002_005; with no child yet, it yields 001_002_001.
QString NewNodeNo(db::Database& db, const TNodeData& s) {
    QString parentOfSource;
    try {
        const QVariant v = db.scalar(QStringLiteral("SELECT parentid FROM tb1 WHERE nodeid = :nodeid AND "
                                                    "parentid = :parentid AND layer = :layer"),
                                     {{QStringLiteral("nodeid"), s.nodeid},
                                      {QStringLiteral("parentid"), s.parentid},
                                      {QStringLiteral("layer"), s.layer}});
        parentOfSource = v.isNull() ? QString() : v.toString();
    } catch (const std::exception& e) {
        throw NodeNumberError(QStringLiteral("合并生成第一层新的节点号失败！") + errorText(e));
    }
    const QString layer = layerPlusOne(s.layer);
    try {
        // For the root's children, the maximum is taken over the whole layer rather than this
        // parent, and only its last three digits go after 000_.
        if (parentOfSource == QLatin1String("-1")) {
            const QString max =
                db.scalar(QStringLiteral("SELECT MAX(nodeid) AS MAXCODE FROM tb1 WHERE layer = :layer"),
                          {{QStringLiteral("layer"), layer}})
                    .toString();
            if (max.isEmpty()) return QStringLiteral("000_001");
            return QStringLiteral("000_") + nextSerial(max);
        }
        const QString max =
            db.scalar(
                  QStringLiteral(
                      "SELECT MAX(nodeid) AS MAXCODE FROM tb1 WHERE layer = :layer AND parentid = :parentid"),
                  {{QStringLiteral("layer"), layer}, {QStringLiteral("parentid"), s.nodeid}})
                .toString();
        if (max.isEmpty()) return s.nodeid + QStringLiteral("_001");
        return s.nodeid + QLatin1Char('_') + nextSerial(max);
    } catch (const std::exception& e) {
        throw NodeNumberError(QStringLiteral("合并生成新的节点号失败！") + errorText(e));
    }
}

namespace {
// Keeps every other writer of tb1 out until the transaction ends: the embedded engine's
// transactions take the write lock at once already; on the server the table is locked.
void lockTree(db::Database& db) {
    if (db.engine() == db::Engine::Server)
        db.exec(QStringLiteral("LOCK TABLE tb1 IN SHARE ROW EXCLUSIVE MODE"));
}
} // namespace

void renameNode(db::Database& db, const QString& nodeid, const QString& name) {
    db.exec(QStringLiteral("update tb1 set nodename = :nodename where nodeid = :nodeid"),
            {{QStringLiteral("nodename"), name}, {QStringLiteral("nodeid"), nodeid}});
}

// The passed number was worked out before the lock. If it is taken by now, a fresh one is computed
// inside the locked transaction before the insert.
TNodeData insertNode(db::Database& db, TNodeData node, const TNodeData& parent) {
    db::Transaction tx(db);
    lockTree(db);
    if (!db.scalar(QStringLiteral("select 1 from tb1 where nodeid = :nodeid"),
                   {{QStringLiteral("nodeid"), node.nodeid}})
             .isNull())
        node.nodeid = NewNodeNo(db, parent);
    db.exec(QStringLiteral("Insert into tb1 (nodeid,nodename,parentid,layer,icoindex) "
                           "values (:nodeid,:nodename,:parentid,:layer,:icoindex)"),
            {{QStringLiteral("nodeid"), node.nodeid},
             {QStringLiteral("nodename"), node.nodename},
             {QStringLiteral("parentid"), node.parentid},
             {QStringLiteral("layer"), node.layer},
             {QStringLiteral("icoindex"), node.icoindex}});
    tx.commit();
    return node;
}

// The number is computed here and checked again inside insertNode; the returned node carries the
// number actually stored.
TNodeData makeChildNode(db::Database& db, const TNodeData& parent, const QString& name) {
    TNodeData node;
    node.nodename = name;
    node.parentid = parent.nodeid;
    node.layer = layerPlusOne(parent.layer);
    node.icoindex = parent.isRoot() ? 2 : 3;
    node.nodeid = NewNodeNo(db, parent);
    return insertNode(db, node, parent);
}

// Takes the first row with parentid -1 in nodeid order; if there is none, a default-constructed
// TNodeData is returned.
TNodeData rootNode(db::Database& db) {
    auto st = db.prepare(QStringLiteral(
        "select nodeid, nodename, parentid, layer, icoindex from tb1 where parentid = '-1' order by nodeid"));
    TNodeData n;
    if (!st->step()) return n;
    n.nodeid = st->textValue(0);
    n.nodename = st->textValue(1);
    n.parentid = st->textValue(2);
    n.layer = st->textValue(3);
    n.icoindex = qint32(st->value(4).toInt());
    return n;
}

namespace {
// Null and empty nodeid both count as not filed under any node.
const QString kUnfiled = QStringLiteral("coalesce(nodeid, '') = ''");
} // namespace

// An empty name is not looked up, so rows with an empty 隶属部门 are never counted here.
int unfiledNamed(db::Database& db, const QString& name) {
    if (name.isEmpty()) return 0;
    return db
        .scalar(QStringLiteral("select count(*) from FileData where 隶属部门 = :name and ") + kUnfiled,
                {{QStringLiteral("name"), name}})
        .toInt();
}

// The count is taken with the same condition just before the update, in the same transaction, and
// is what gets returned. Filed rows take the node's own nodeid and parentid.
int fileUnfiledUnder(db::Database& db, const TNodeData& node) {
    if (node.nodename.isEmpty()) return 0;
    db::Transaction tx(db);
    const int count = unfiledNamed(db, node.nodename);
    db.exec(QStringLiteral("update FileData set nodeid = :nodeid, parentid = :parentid "
                           "where 隶属部门 = :name and ") +
                kUnfiled,
            {{QStringLiteral("nodeid"), node.nodeid},
             {QStringLiteral("parentid"), node.parentid},
             {QStringLiteral("name"), node.nodename}});
    tx.commit();
    return count;
}

// Names held by exactly one node are filed under it, names shared by several nodes are listed as
// ambiguous, and names matching no node are skipped. withoutNode is counted after filing, over all
// unfiled rows, empty names included.
FilingByName fileAllByName(db::Database& db) {
    FilingByName result;
    db::Transaction tx(db);
    QHash<QString, QList<TNodeData>> byName;
    {
        auto st = db.prepare(QStringLiteral("select nodeid, nodename, parentid from tb1"));
        while (st->step()) {
            TNodeData n;
            n.nodeid = st->textValue(0);
            n.nodename = st->textValue(1);
            n.parentid = st->textValue(2);
            byName[n.nodename] << n;
        }
    }
    QStringList names;
    {
        auto st = db.prepare(QStringLiteral("select distinct 隶属部门 from FileData where ") + kUnfiled +
                             QStringLiteral(" and coalesce(隶属部门, '') <> '' order by 1"));
        while (st->step())
            names << st->textValue(0);
    }
    for (const QString& name : names) {
        const QList<TNodeData> nodes = byName.value(name);
        if (nodes.size() == 1)
            result.filed += fileUnfiledUnder(db, nodes.first());
        else if (nodes.size() > 1)
            result.ambiguous << name;
    }
    result.withoutNode = db.scalar(QStringLiteral("select count(*) from FileData where ") + kUnfiled).toInt();
    tx.commit();
    return result;
}

NodeDeletion deleteNode(db::Database& db, const TNodeData& node) {
    db::Transaction tx(db);
    lockTree(db);
    // A child is a row that has this nodeid as its parentid, one layer lower. Finding one returns
    // HasChildren before anything is deleted or committed.
    if (!db.scalar(
               QStringLiteral("select 1 from tb1 where parentid = :nodeid and layer = :layer"),
               {{QStringLiteral("nodeid"), node.nodeid}, {QStringLiteral("layer"), layerPlusOne(node.layer)}})
             .isNull())
        return NodeDeletion::HasChildren;
    db.exec(QStringLiteral("delete from tb1 where nodeid = :nodeid "),
            {{QStringLiteral("nodeid"), node.nodeid}});
    tx.commit();
    return NodeDeletion::Deleted;
}

} // namespace records
