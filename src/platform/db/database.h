#pragma once
#include "platform/db/engine.h"
#include "platform/db/sqlerror.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <memory>

class QTimer;

namespace db {

class Dataset;
using Params = QMap<QString, QVariant>; // parameter name without its ':' -> value

// One database (a file, or a database on the server), one connection; every named connection of the data
// modules is a handle onto it.
class Database : public QObject {
    Q_OBJECT
  public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // Opens the file; create = make it when missing. Throws SqlError naming the file.
    void open(const QString& path, bool create = false);
    // Connects to the database server instead (libpq's connection settings, no password in them).
    // Throws SqlError naming host and port.
    void openServer(const QString& conninfo);
    Engine engine() const;
    void close();
    bool isOpen() const { return conn_ != nullptr; }
    QString path() const { return path_; }

    // Runs one statement (SELECT ... INTO and CREATE TABLE ... AS SELECT included); returns rows changed.
    // SELECT ... INTO TEMP t and CREATE TEMP TABLE t AS SELECT make t the connection's own
    // (TableScope::Session), on both engines.
    int exec(const QString& sql, const Params& params = {});
    // Runs a statement and returns the first column of its first row (null when no row).
    QVariant scalar(const QString& sql, const Params& params = {});
    // Prepares a statement with its parameters bound; the caller steps it.
    std::unique_ptr<Statement> prepare(const QString& sql, const Params& params = {});
    qint64 lastInsertRowId() const;

    bool tableExists(const QString& table);
    QStringList tableNames();
    QStringList columnNames(const QString& table);
    // The table's own spelling of a column named by a user or a list file, quoted as an identifier.
    // An unknown name is refused with a SqlError before anything reaches SQL.
    QString checkedColumn(const QString& table, const QString& column);
    // The table's own spelling of a table name written in any letter case (empty when none).
    QString canonicalTableName(const QString& table);

    static QString quoteIdentifier(const QString& name);
    static QString quoteLiteral(const QString& value);

    // `writes` Session: the transaction writes only the connection's own tables (see TableScope).
    void begin(TableScope writes = TableScope::Shared);
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    // Datasets with rows still to be read; they are read to the end before any write,
    // so that no open cursor stands in the way of a change.
    void registerDataset(Dataset* ds);
    void unregisterDataset(Dataset* ds);
    void finishPendingReads(const Dataset* except = nullptr);

    Connection& connection();

    // Changes, so that every list shows what is stored. A write of this program is noted with the
    // table it changed (and the dataset that wrote it, which holds its own rows already); once the
    // write is done (its transaction committed or rolled back), the datasets that read that table
    // read their rows again and the other copies are told. Other copies' and other clerks' changes
    // are asked for every watchInterval() ms and by checkOthers() (a window activated, 刷新).
    void noteWrite(const QString& table);
    void checkOthers();
    // The same for every open database of the program (a window of it was activated).
    static void checkOthersEverywhere();
    void setWatchInterval(int ms);
    int watchInterval() const { return watchMs_; }
    // Writes made while it lives are the dataset's own.
    class WriterScope {
      public:
        WriterScope(Database& db, const Dataset* ds) : db_(db), before_(db.writer_) { db.writer_ = ds; }
        ~WriterScope() { db_.writer_ = before_; }
        WriterScope(const WriterScope&) = delete;
        WriterScope& operator=(const WriterScope&) = delete;

      private:
        Database& db_;
        const Dataset* before_;
    };
    // Table (lower case) -> the datasets that wrote it (null: anyone else); "*": any table.
    using Changes = QHash<QString, QSet<const Dataset*>>;

    // Makes the statement text of the program's dialect into one the engine takes.
    struct MakeTable {
        bool matched = false;
        QString table;  // target table
        QString select; // plain SELECT producing its rows
        TableScope scope = TableScope::Shared;
    };
    static MakeTable parseMakeTable(const QString& sql);

  signals:
    void tableReplaced(const QString& table);
    // Something stored changed (here or elsewhere); the datasets have been told.
    void dataChanged();

  private:
    int makeTable(const MakeTable& mt, const Params& params);
    // The connection, made anew first when an earlier action found it broken.
    Connection& ready();
    void connectionRenewed();
    void bindAll(Statement& st, const Params& params);
    void noteStatement(const QString& sql);
    void flushLater();
    void flushChanges();
    void startWatching();

    std::unique_ptr<Connection> conn_;
    QString path_;
    int depth_ = 0;
    QSet<Dataset*> datasets_;
    Changes changed_;
    QSet<QString> unannounced_; // tables changed in this transaction, for the other copies
    const Dataset* writer_ = nullptr;
    qint64 seenChanges_ = -1; // the connection's count of written rows when last flushed
    bool flushQueued_ = false;
    int watchMs_ = 2000;
    QTimer* watch_ = nullptr;
};

// Commits on commit(), rolls back when it leaves scope without it.
class Transaction {
  public:
    explicit Transaction(Database& db, TableScope writes = TableScope::Shared) : db_(db) {
        db_.begin(writes);
    }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.commit();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

  private:
    Database& db_;
    bool done_ = false;
};

} // namespace db
