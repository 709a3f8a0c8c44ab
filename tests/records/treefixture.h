#pragma once
// A database of the test's own with an empty department tree but for the root row "000".
#include "dbengine.h"
#include "platform/db/database.h"
#include "records/treenodes.h"
#include "store/schema.h"

#include <QTemporaryDir>
#include <memory>

namespace fixture {

class TreeDatabase {
  protected:
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;

    // Called from each test's init(): a fresh tb1 holding the root alone.
    void openTree() {
        db = std::make_unique<db::Database>();
        testing::openEmptyDatabase(*db, dir.filePath("t.db"));
        store::createSchema(*db);
        db->exec("delete from tb1");
        addNode("000", "-1", "0");
    }
    void addNode(const QString& nodeid, const QString& parentid, const QString& layer) {
        db->exec(QStringLiteral("insert into tb1 (nodeid, nodename, parentid, layer, icoindex) "
                                "values (:id, :name, :parent, :layer, 2)"),
                 {{"id", nodeid}, {"name", "n" + nodeid}, {"parent", parentid}, {"layer", layer}});
    }
    static TNodeData node(const QString& nodeid, const QString& parentid, const QString& layer,
                          const QString& name = QString()) {
        TNodeData n;
        n.nodeid = nodeid;
        n.nodename = name;
        n.parentid = parentid;
        n.layer = layer;
        n.icoindex = 2;
        return n;
    }
};

} // namespace fixture
