#pragma once
// The dataset kit: cursor-based datasets shared by windows, as the program's windows expect them.
// A dataset has fields, rows, a current row and a state; controls follow it through a DataSource.
#include "platform/db/database.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace db {

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class FieldKind { Text, Memo, Integer, Float, Image, Unknown };

FieldKind kindFromDeclaredType(const QString& declared);

class Dataset;

// One value of a row as stored, without copying: text (UTF-8) and blob bytes point into the row.
struct CellView {
    ValueType type = ValueType::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;
    QVariant toVariant() const; // the value as the dataset's fields give it
};

// A save refused because another connection changed or deleted the row since it was read. By the
// time it is thrown the row has been read again (or dropped) and the edit has ended; what the clerk
// had is kept here, so that a window can offer it back.
class ConflictError : public SqlError {
  public:
    struct Change {
        int field = -1;  // the field's index
        QVariant theirs; // what is stored now (null when the row is gone)
        QVariant mine;   // what the clerk gave it
    };
    ConflictError(const QString& text, bool deleted, QVector<QVariant> mine, QVector<Change> changes)
        : SqlError(text), deleted_(deleted), mine_(std::move(mine)), changes_(std::move(changes)) {}
    bool rowDeleted() const { return deleted_; }
    // Every field of the record as the clerk had it.
    const QVector<QVariant>& mine() const { return mine_; }
    // The fields the clerk changed, in field order.
    const QVector<Change>& changes() const { return changes_; }

  private:
    bool deleted_;
    QVector<QVariant> mine_;
    QVector<Change> changes_;
};

class Field {
  public:
    Field(Dataset* ds, int index, const QString& name, FieldKind kind, const QString& origin)
        : ds_(ds), index_(index), name_(name), kind_(kind), origin_(origin) {}
    const QString& name() const { return name_; }
    FieldKind kind() const { return kind_; }
    int index() const { return index_; }
    // The table column this field writes back to (empty for computed columns).
    const QString& originName() const { return origin_; }
    bool isNull() const;
    QVariant value() const;
    QString asString() const; // null reads as empty text
    qint64 asInteger() const;
    double asFloat() const;
    QByteArray asBytes() const;
    void setValue(const QVariant& v); // needs edit or insert state
    void setAsString(const QString& s) { setValue(s); }
    void clear() { setValue(QVariant()); }

  private:
    Dataset* ds_;
    int index_;
    QString name_;
    FieldKind kind_;
    QString origin_;
};

// Rows held packed: one byte array per row, so that a result of 100,000 wide rows stays small.
class RowStore {
  public:
    void clear();
    int size() const { return int(rows_.size()); }
    void append(const QVector<QVariant>& values, qint64 rowid) { append(pack(values), rowid); }
    void append(const QByteArray& packed, qint64 rowid);
    // The statement's current row, packed straight from the engine's bytes (skipping one column).
    void append(const Statement& st, int skipColumn, qint64 rowid) { append(pack(st, skipColumn), rowid); }
    void insert(int at, const QByteArray& packed, qint64 rowid);
    void replace(int at, const QByteArray& packed) { rows_[size_t(at)] = packed; }
    void remove(int at);
    // Rows moved in before the first one, or dropped from either end.
    void prepend(RowStore&& front);
    void dropFront(int n);
    void dropBack(int n);
    QVector<QVariant> row(int at, int columns) const { return row(rows_[size_t(at)], columns); }
    // The row's first `columns` values into out[0..columns), valid until the store changes.
    void view(int at, CellView* out, int columns) const { view(rows_[size_t(at)], out, columns); }
    QVariant value(int at, int column) const { return value(rows_[size_t(at)], column); }
    const QByteArray& packed(int at) const { return rows_[size_t(at)]; }
    qint64 rowid(int at) const { return rowids_[size_t(at)]; }
    static QByteArray pack(const QVector<QVariant>& values);
    static QByteArray pack(const Statement& st, int skipColumn);
    static QVector<QVariant> row(const QByteArray& packed, int columns);
    static void view(const QByteArray& packed, CellView* out, int columns);
    static QVariant value(const QByteArray& packed, int column);

  private:
    std::deque<QByteArray> rows_;
    std::deque<qint64> rowids_;
};

class Dataset : public QObject {
    Q_OBJECT
  public:
    explicit Dataset(Database* db, QObject* parent = nullptr);
    ~Dataset() override;

    Database* database() const { return db_; }
    void setDatabase(Database* db);

    // What the clerk calls these rows in a message (员工档案): the title given, else that of the table
    // they come from; empty when neither is known. The object's name is for the program, never shown.
    void setTitle(const QString& title) { title_ = title; }
    QString title() const;

    void open();
    void close();
    bool isActive() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    bool isModified() const { return modified_; }
    virtual bool canModify() const;

    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i);
    Field* findField(const QString& name);   // without regard to letter case; null when absent
    Field& fieldByName(const QString& name); // throws for an unknown name
    QStringList fieldNames() const;

    // Cursor
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recordCount(); // rows of the whole result; a long one is counted by the engine, not read
    int recNo() const { return cur_ + 1; } // 1-based, 0 when empty
    bool locate(const QString& fieldName, const QVariant& value);
    void moveTo(int row); // 0-based

    struct Bookmark {
        int row = -1;
        qint64 rowid = -1;
    };
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& b);

    // Editing
    void append();
    void edit();
    void post();
    void cancel();
    void remove();
    void refresh();
    void checkBrowseMode(); // post a modified record, drop an untouched new one

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // For grids. A long result is held as a window of consecutive rows (at most windowRows() of them,
    // plus the current record): reading on streams, and a row far from the window is read by a read
    // of the same statement from that row's place on; rows far from the last one asked for are dropped.
    // Rows known to be there (plus the pending new row): all of them once the length is known.
    int loadedRowCount() const;
    // Rows of the result not held now: still to be read, or let go of.
    bool hasMoreRows() const {
        return isActive() && (pending_ || total_ < 0 || base_ > 0 || rows_.size() < total_);
    }
    // Rows of the whole result (plus the pending new row). While rows are still to be read the engine
    // counts them once, without reading them; a statement it cannot count is read to the end.
    int resultRowCount();
    // The same when it is known without asking the engine (every row read, or counted already); else -1.
    int knownRowCount() const;
    // Makes `row` (0-based) readable by rowValue, reading on or reading the window around it; false
    // when the result has no such row. The cursor stays where it is.
    bool fetchUntil(int row);
    bool holdsRow(int row) const;
    void setWindowRows(int rows) { keep_ = qMax(rows, 2 * kReadRows); }
    int windowRows() const { return keep_; }
    int heldRowCount() const { return rows_.size(); }
    qint64 rowsFetched() const { return fetched_; } // rows the engine gave since the dataset opened
    QVariant rowValue(int row, int column) const;
    QVector<QVariant> rowValues(int row) const; // a whole row at once, for walks over every row
    // Posts an edited record, then visits every record from the first to the last once, in order,
    // reading the rest of the result as it goes (a long result streams past, held no longer than the
    // window keeps it):
    // visit(row, cells) sees the values of row `row` (0-based) as stored, cells[0..fieldCount()),
    // valid during the call only. The cursor does not move. Returns the number of records visited.
    int walkRows(const std::function<void(int row, const CellView* cells)>& visit);
    // The same reading only `columns` from the engine (the rest of cells[] may be null): a walk for a
    // few columns of a wide result costs far less.
    int walkRows(const std::vector<int>& columns,
                 const std::function<void(int row, const CellView* cells)>& visit);
    // The same walks without posting: a record being edited is read as stored and its edit stays as
    // it is, a new record not yet written is not visited. Exports and prints read this way, so that
    // they never save what a clerk may still discard.
    int readRows(const std::function<void(int row, const CellView* cells)>& visit);
    int readRows(const std::vector<int>& columns,
                 const std::function<void(int row, const CellView* cells)>& visit);
    // The value of row `row` (0-based, made readable by fetchUntil) as stored, whatever is being
    // edited there; rows stored are recordCount().
    QVariant storedValue(int row, int column) const;
    // A walk over every row read a slice at a time, for work done while the clerk does something
    // else. It reads by a statement of its own, so the list's window stays as it is; a write through
    // the database, an edit, a close, a read again or a lost connection ends it, and whoever walks
    // must begin again (the rows may have changed). beginWalk starts one over `columns` (the list must
    // be browsed); walkOn reads on for at most `rows` rows from where the last call stopped and is true
    // once the last row was read, which ends the walk with the length of the result known from it
    // (walkedRows() then is that length). Only `columns` of cells[] are filled in.
    void beginWalk(const std::vector<int>& columns);
    bool isWalking() const { return bool(walk_); }
    bool walkOn(int rows, const std::function<void(int row, const CellView* cells)>& visit);
    int walkedRows() const { return walked_; }
    void endWalk() { walk_.reset(); }
    int currentRow() const { return cur_; }
    int insertRow() const { return state_ == DatasetState::Insert ? insertAt_ : -1; }

    // Called by the database once a write is over: a dataset that reads a table changed by anyone
    // but itself reads its rows again in place (at once, or once its edit ends).
    void tablesChanged(const Database::Changes& changes);
    // Reads the rows it holds again, where they are: the current record stays current (by its row
    // id) as long as it is still there; a grid redraws, and only what changed moves.
    void readAgainInPlace();
    bool isStale() const { return stale_; }
    // Whether lists may be read again now; the windows close it while a question is open, so that
    // nothing moves under a clerk who is answering about the current record.
    static void setReadAgainGate(std::function<bool()> gate);
    static bool mayReadAgain();

    // Called by the database before writes.
    void finishPendingRead();
    void dropPendingRead();
    // The connection was made anew: what was still to be read went with the old one.
    void connectionRenewed();

    // Hooks, in the order the events happen.
    std::function<void(Dataset&)> onNewRecord;
    std::function<void(Dataset&)> beforePost;
    std::function<void(Dataset&)> afterPost;
    std::function<void(Dataset&)> beforeDelete;
    std::function<void(Dataset&)> afterScroll;
    std::function<void(Dataset&)> afterOpen;

    // Used by Field.
    QVariant bufferValue(int i) const;
    void setBufferValue(int i, const QVariant& v);

  signals:
    void stateChanged();
    void recordChanged();         // the cursor moved to another record
    void fieldChanged(int index); // a value of the current record changed
    void rowsChanged();           // rows added, removed or rewritten
    void layoutChanged();         // opened, closed or re-read

  protected:
    // Statement that gives the rows (with the row id in a column named __rowid__ when updatable).
    virtual QString selectSql() const = 0;
    virtual Params selectParams() const { return {}; }
    // Table that posts and deletes write to (empty: read only).
    virtual QString writeTable() const = 0;
    // Table the rows come from, as written (empty when not one table).
    virtual QString sourceTable() const = 0;

  private:
    // `sentence` with the rows' title in %1, or `untitled` when they have none.
    QString said(const QString& sentence, const QString& untitled) const;
    void requireActive() const;
    void readAgainLater();
    void loadCurrent();
    void scrolled();
    void notifyState();
    void notify(void (Dataset::*sig)());
    // The parts of post(): the new row written, a changed row written only as it was read, and
    // the row read again when another writer came first (throws to tell the clerk).
    void insertRow(const QStringList& cols, const Params& params);
    int updateRow(const QStringList& cols, Params params);
    [[noreturn]] void rereadAfterConflict(bool deleting = false);
    // " AND column IS NOT DISTINCT FROM :oN" for every stored column of the current record as read.
    QString asRead(Params& params) const;
    // Reads in progress end before control goes back to the event loop: no snapshot, no server
    // transaction outlives the action that read.
    void settleLater();
    void settleRead();
    void rereadLater(int delayMs = 0);
    bool catchUp();
    bool fetchRows(int n);
    void fetchAll();
    int countRows();
    int totalRows();
    bool holdRow(int row);
    void readWindow(int from, int rows);
    void trimWindow(int near);
    void pin(int row);
    QString windowSql(int from, int rows) const;
    QString backwardSql(int skip, int rows) const;
    // Visits rows from the first on (what is held, then the rest read past) until visit says stop.
    // With `columns`, only those are read from the engine for the rows past the window.
    int
    scan(const std::function<bool(int row, const CellView* cells, qint64 rowid, const Statement* st)>& visit,
         const std::vector<int>* columns = nullptr);
    const QByteArray* stored(int row) const;
    qint64 storedRowid(int row) const;
    void replaceStored(int row, const QByteArray& packed);
    QVector<QVariant> rowValuesStored(int row) const;
    void readToTheEnd(int rows);
    void checkColumns(const std::vector<int>& columns) const;
    void forgetCurrent();

    Database* db_;
    std::vector<std::unique_ptr<Field>> fields_;
    QHash<QString, int> fieldIndex_; // lower-cased name -> index
    int rowidColumn_ = -1;
    QString target_;                      // table that posts write to, found once when opened
    static constexpr int kReadRows = 256; // rows read at a time
    std::unique_ptr<Statement> pending_;  // reads on from the end of the window
    QString openedSql_; // what the rows came from, for counting them and reading them by window
    Params openedParams_;
    bool offsetReads_ = false; // a statement that can be read from a row's place on (a SELECT)
    int total_ = -1;           // rows of the whole result, -1 while unknown
    bool counted_ = false;     // total_ came from the engine's count while rows were still to be read
    RowStore rows_;            // rows base_ .. base_ + rows_.size() - 1 of the result
    int base_ = 0;
    int keep_ = 8192;
    int pinnedRow_ = -1; // the current record, held when the window moved away from it
    QByteArray pinned_;
    qint64 pinnedRowid_ = -1;
    qint64 fetched_ = 0;
    std::unique_ptr<Statement> walk_; // a walk's own read, between its slices
    std::vector<int> walkColumns_;    // the columns it reads
    bool walkNarrow_ = false;         // its statement gives those columns only, in that order
    int walked_ = 0;                  // rows it has read
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    DatasetState state_ = DatasetState::Inactive;
    QVector<QVariant> buffer_;
    QVector<bool> assigned_;
    bool modified_ = false;
    int insertAt_ = -1;
    int savedCur_ = -1;
    int disabled_ = 0;
    bool missed_ = false;
    bool stale_ = false;        // a table it reads changed since it read it
    bool rereadQueued_ = false; // rereadLater is on its way
    bool settleQueued_ = false;
    QSet<QString> words_; // the names in its statement, lower case: the tables it may read
    QString title_;
};

// A whole table, optionally ordered by IndexFieldNames ("a;b").
class Table : public Dataset {
    Q_OBJECT
  public:
    explicit Table(Database* db, const QString& tableName = QString(), QObject* parent = nullptr);
    void setTableName(const QString& name);
    QString tableName() const { return table_; }
    void setIndexFieldNames(const QString& names) { index_ = names; }
    QString indexFieldNames() const { return index_; }

  protected:
    QString selectSql() const override;
    QString writeTable() const override;
    QString sourceTable() const override { return table_; }

  private:
    QString table_;
    QString index_;
};

class DataSource;

// SQL lines with named parameters. Open for rows, execSQL for the rest. A live query whose FROM
// names one table is updatable by row id.
class Query : public Dataset {
    Q_OBJECT
  public:
    explicit Query(Database* db, QObject* parent = nullptr);
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    void setSql(const QString& text);
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }
    void setRequestLive(bool live) { live_ = live; }
    bool requestLive() const { return live_; }
    void setParam(const QString& name, const QVariant& value) { params_[normalName(name)] = value; }
    QVariant param(const QString& name) const { return params_.value(normalName(name)); }
    void clearParams() { params_.clear(); }
    Params& params() { return params_; }
    // Parameters left unset take the same-named field of this source's current record;
    // the query opens again when that record changes.
    void setMasterSource(DataSource* master);
    int execSQL();
    bool canModify() const override;

    // The table a live statement writes to, and the statement with the row id added.
    struct LiveForm {
        QString table;
        QString sql;
    };
    static LiveForm liveForm(const QString& sql);

  protected:
    QString selectSql() const override;
    Params selectParams() const override;
    QString writeTable() const override;
    QString sourceTable() const override { return liveForm(sqlText()).table; }

  private:
    static QString normalName(const QString& n) { return n.startsWith(QLatin1Char(':')) ? n.mid(1) : n; }
    void masterMoved();
    QStringList sql_;
    Params params_;
    bool live_ = false;
    QPointer<DataSource> master_;
};

// Binds controls to a dataset and relays its events while enabled.
class DataSource : public QObject {
    Q_OBJECT
  public:
    explicit DataSource(Dataset* ds = nullptr, QObject* parent = nullptr);
    Dataset* dataset() const { return ds_; }
    void setDataset(Dataset* ds);
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    // Puts the dataset into edit state when a control is about to change a value.
    void beginEdit();

  signals:
    void datasetChanged();
    void stateChanged();
    void recordChanged();
    void fieldChanged(int index);
    void rowsChanged();
    void layoutChanged();

  private:
    QPointer<Dataset> ds_;
    bool autoEdit_ = true;
    QVector<QMetaObject::Connection> links_;
};

} // namespace db
