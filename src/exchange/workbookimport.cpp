/*
 * Brings employee rows from a workbook or a tab-separated text file into FileData. readColumns
 * reads the top of the sheet, finds or takes a titles row, and suggests a field for each column.
 * importEmployees then runs an Importer over the whole file inside one transaction: it throws
 * before committing on the first bad cell, and after reading every row when any employee number
 * repeats or is already stored. Rows whose department names exactly one node are filed under it,
 * and names with no node are offered to the caller to create. importSummaryText turns the
 * resulting counts into the message shown.
 */
#include "exchange/workbookimport.h"

#include "exchange/columnrules.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/sheet/sheetreader.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace exchange {
namespace {

// The progress callback is asked every 500 rows read.
constexpr int kProgressEvery = 500;
// Lists show at most 20 items, followed by the total count.
constexpr int kListedNumbers = 20;

struct FieldInfo {
    QString name;
    db::FieldKind kind;
};

std::vector<FieldInfo> fileDataFields(db::Database& db) {
    // Column names and declared kinds in table order; that order is what files without titles are
    // read by.
    auto st = db.prepare(QStringLiteral("SELECT * FROM FileData LIMIT 0"));
    std::vector<FieldInfo> fields;
    for (int i = 0; i < st->columnCount(); ++i)
        fields.push_back({st->columnName(i), db::kindFromDeclaredType(st->declaredType(i))});
    return fields;
}

// Trimmed as the first cell is checked: spaces and control characters at both ends.
QString trimmedControl(const QString& s) {
    // Trims UTF-16 units up to 0x20 (space, tab, line breaks and other control codes); other
    // spaces are kept.
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

bool blank(const sheet::Cell& c) {
    // Non-text cells count as blank only when isEmpty says so.
    return c.isEmpty() || (c.kind == sheet::Cell::Kind::Text && trimmedControl(c.text).isEmpty());
}

QString listed(const QStringList& items) {
    QStringList shown = items.mid(0, kListedNumbers);
    QString text = shown.join(QStringLiteral("、"));
    // For example, 25 items show the first 20 joined by "、" and then " 等 25 个".
    if (items.size() > kListedNumbers) text += QStringLiteral(" 等 %1 个").arg(items.size());
    return text;
}

// The rows (from 0) where each number was read: the first of every number, the others of the few read
// more than once (a list for every row cost a tenth of an import).
struct NumberRows {
    QHash<QString, int> first;
    QHash<QString, QVector<int>> more;

    QVector<int> of(const QString& number) const {
        // Meant for numbers already recorded in first: for any other number, value() gives row 0.
        return QVector<int>{first.value(number)} + more.value(number);
    }
};

// "E101：第 1、6 行" for each number, the rows counted as the clerk sees them.
QString listedWithRows(const QStringList& numbers, const NumberRows& rows) {
    QStringList items;
    for (const QString& number : numbers.mid(0, kListedNumbers)) {
        QStringList at;
        for (int r : rows.of(number))
            at << QString::number(r + 1);
        items << QStringLiteral("%1：第 %2 行").arg(number, listed(at));
    }
    QString text = items.join(QStringLiteral("；"));
    if (numbers.size() > kListedNumbers) text += QStringLiteral(" 等 %1 个").arg(numbers.size());
    return text;
}

bool wholeRowBlank(const sheet::Row& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const sheet::Cell& c) { return blank(c); });
}

bool isTitleCell(const sheet::Cell& c) {
    return c.kind == sheet::Cell::Kind::Text && !trimmedControl(c.text).isEmpty();
}

// A first row is a title row when all its cells are text and one of them at least names a field.
bool looksTitled(const sheet::Row& cells, const QStringList& fieldNames) {
    bool named = false;
    for (const sheet::Cell& c : cells) {
        if (blank(c)) continue;
        // Any non-blank cell that is not text, such as a number, rules the row out at once.
        if (!isTitleCell(c)) return false;
        if (!fieldForTitle(c.text, fieldNames).isEmpty()) named = true;
    }
    return named;
}

// How many cells of a row are titles the program knows.
int knownTitles(const sheet::Row& cells, const QStringList& fieldNames) {
    return int(std::count_if(cells.begin(), cells.end(), [&](const sheet::Cell& c) {
        return isTitleCell(c) && !fieldForTitle(c.text, fieldNames).isEmpty();
    }));
}

// Fields a clerk's column does not go to: the photo, and the node numbers of another tree.
bool importable(const FieldInfo& f) {
    return f.kind != db::FieldKind::Image &&
           f.name.compare(QLatin1String("nodeid"), Qt::CaseInsensitive) != 0 &&
           f.name.compare(QLatin1String("parentid"), Qt::CaseInsensitive) != 0;
}

// The fields of the columns read by position: the text export leaves the photo out.
QStringList positionalFields(const std::vector<FieldInfo>& fields, sheet::SheetFormat format) {
    QStringList out;
    for (const FieldInfo& f : fields)
        if (!(format == sheet::SheetFormat::TabText && f.kind == db::FieldKind::Image)) out << f.name;
    return out;
}

QStringList namesOf(const std::vector<FieldInfo>& fields, bool withImages) {
    QStringList out;
    for (const FieldInfo& f : fields)
        if (withImages || f.kind != db::FieldKind::Image) out << f.name;
    return out;
}

QStringList importableNames(const std::vector<FieldInfo>& fields) {
    QStringList out;
    for (const FieldInfo& f : fields)
        if (importable(f)) out << f.name;
    return out;
}

// Names in the order met, with their counts.
struct NameCounts {
    QStringList order;
    QHash<QString, int> counts;
    void add(const QString& name) {
        int& n = counts[name];
        // counts[name] starts at 0 when the name is new, and the post-increment tests the old
        // value, so each name enters order once, in the order first met.
        if (n++ == 0) order << name;
    }
    QList<DepartmentCount> list() const {
        QList<DepartmentCount> out;
        for (const QString& name : order)
            out.append({name, counts.value(name)});
        return out;
    }
};

class Importer {
  public:
    Importer(db::Database& db, const QString& fileName, const SheetColumns& columns,
             const ImportProgress& progress, const DepartmentQuestion& departments)
        : db_(db), fileName_(fileName), sheet_(columns), progress_(progress), departments_(departments) {}

    // The fields are checked and the statements prepared before any row is read: a column sent to
    // a field the table lacks, two columns sent to one field, or no column for the employee number
    // throws at once.
    ImportSummary run() {
        auto reader = sheet::openRows(fileName_);
        fields_ = fileDataFields(db_);
        if (fields_.empty()) throw ImportError(QStringLiteral("员工档案表没有字段"));
        for (const QString& f : sheet_.fields)
            columns_.push_back(f.isEmpty() ? -1 : fieldIndex(f));
        for (size_t c = 0; c < columns_.size(); ++c)
            if (!sheet_.fields[int(c)].isEmpty() && columns_[c] < 0)
                throw ImportError(QStringLiteral("员工档案表没有“%1”字段").arg(sheet_.fields[int(c)]));
        // Checks every pair of columns; if B and D both go to one field, the message names B and
        // D.
        for (size_t c = 0; c < columns_.size(); ++c)
            for (size_t d = c + 1; d < columns_.size(); ++d)
                if (columns_[c] >= 0 && columns_[c] == columns_[d])
                    throw ImportError(QStringLiteral("第 %1 列和第 %2 列都导入到“%3”，没有导入任何记录。")
                                          .arg(columnLetters(int(c)), columnLetters(int(d)),
                                               fields_[size_t(columns_[c])].name));
        number_ = fieldIndex(QStringLiteral("员工编号"));
        if (number_ < 0) throw ImportError(QStringLiteral("员工档案表没有“员工编号”字段"));
        // The column that carries the employee number; the pair check above makes it the only one.
        const size_t numberColumn =
            size_t(std::find(columns_.begin(), columns_.end(), number_) - columns_.begin());
        if (numberColumn >= columns_.size())
            throw ImportError(QStringLiteral("文件 \"%1\" 中没有哪一列导入到“员工编号”，没有导入任何记录。")
                                  .arg(QDir::toNativeSeparators(fileName_)));
        name_ = fieldIndex(QStringLiteral("姓名"));
        dept_ = fieldIndex(QStringLiteral("隶属部门"));
        node_ = fieldIndex(QStringLiteral("nodeid"));
        parent_ = fieldIndex(QStringLiteral("parentid"));
        loadDepartments();
        // Normalised keys of every field name and common title, so checkNumber can tell a title
        // row read as data.
        for (const FieldInfo& f : fields_)
            titleKeys_.insert(titleKey(f.name));
        for (const auto& title : commonTitles())
            titleKeys_.insert(titleKey(title.first));

        QStringList names, marks;
        // Image fields are never inserted; written_ keeps the field order of the INSERT so the
        // values are bound by position 1..n.
        for (int i = 0; i < int(fields_.size()); ++i) {
            if (fields_[size_t(i)].kind == db::FieldKind::Image) continue;
            written_.push_back(i);
            names << db::Database::quoteIdentifier(fields_[size_t(i)].name);
            marks << QStringLiteral("?");
        }
        db::Transaction tx(db_);
        auto insert =
            db_.connection().prepare(QStringLiteral("INSERT INTO FileData (%1) VALUES (%2)")
                                         .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        auto exists =
            db_.connection().prepare(QStringLiteral("SELECT 1 FROM FileData WHERE %1 = ? LIMIT 1")
                                         .arg(db::Database::quoteIdentifier(fields_[size_t(number_)].name)));

        ImportSummary summary;
        NumberRows rowsOf;
        QStringList present, twice;
        std::vector<QVariant> values(fields_.size());
        int row = 0, read = 0;
        sheet::Row cells;
        while (reader->next(row, cells)) {
            // The titles and the lines above them hold no employee; empty rows are passed over, never
            // taken for the end: the rows below them would be left behind unseen.
            if (sheet_.titled && row <= sheet_.titleRow) continue;
            if (wholeRowBlank(cells)) continue;
            // A row with any content but no number refuses the whole file.
            if (numberColumn >= cells.size() || blank(cells[numberColumn]))
                refuse(row, int(numberColumn), QStringLiteral("这一行有内容，但没有员工编号"));
            readRow(row, cells, values);

            const QString number = values[size_t(number_)].toString();
            checkNumber(row, int(numberColumn), number);
            if (progress_ && ++read % kProgressEvery == 0 && !progress_(read))
                throw ImportError(QStringLiteral("导入已取消，没有导入任何记录。"));
            bool refused = false;
            // If operator[] leaves the hash size unchanged, the number was already there, so this
            // row repeats it; otherwise the new row is recorded and the table is searched for the
            // number.
            const qsizetype known = rowsOf.first.size();
            int& first = rowsOf.first[number];
            if (rowsOf.first.size() == known) {
                QVector<int>& more = rowsOf.more[number];
                // A number enters twice only at its second occurrence, so each repeated number is
                // listed once.
                if (more.isEmpty()) twice << number;
                more << row;
                refused = true;
            } else {
                first = row;
                exists->reset();
                exists->bind(1, number);
                if (exists->step()) {
                    present << number;
                    refused = true;
                }
            }
            // After the first conflict, the rows are still read and checked, so the message can
            // list every conflict, but no more rows are inserted.
            if (refused || !present.isEmpty() || !twice.isEmpty()) continue; // keep looking, write no more

            file(values, summary);
            insert->reset();
            for (int i = 0; i < int(written_.size()); ++i)
                insert->bind(i + 1, values[size_t(written_[size_t(i)])]);
            // An INSERT gives no rows; stepping to the end runs it.
            while (insert->step()) {
            }
            ++summary.imported;
        }
        // All conflicts are reported together once the whole file has been read.
        if (!present.isEmpty() || !twice.isEmpty()) {
            QString text = QStringLiteral("文件 \"%1\" 不能导入，没有导入任何记录：")
                               .arg(QDir::toNativeSeparators(fileName_));
            if (!present.isEmpty())
                text +=
                    QStringLiteral("\n员工档案中已有这些员工编号：%1").arg(listedWithRows(present, rowsOf));
            if (!twice.isEmpty())
                text += QStringLiteral("\n文件中重复出现这些员工编号：%1").arg(listedWithRows(twice, rowsOf));
            throw ImportError(text);
        }
        if (summary.imported == 0)
            throw ImportError(
                QStringLiteral("文件 \"%1\" 中没有可导入的记录。").arg(QDir::toNativeSeparators(fileName_)));
        exists.reset();
        insert.reset();
        // New departments and their filing happen inside the same transaction, before the commit.
        makeDepartments(summary);
        summary.ambiguous = ambiguous_.list();
        tx.commit();
        return summary;
    }

  private:
    int fieldIndex(const QString& name) const {
        // Case-insensitive; the first match wins.
        for (int i = 0; i < int(fields_.size()); ++i)
            if (fields_[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    void loadDepartments() {
        auto st = db_.prepare(QStringLiteral("SELECT nodename, nodeid, parentid FROM tb1"));
        while (st->step())
            nodes_[st->textValue(0)].push_back({st->textValue(1), st->textValue(2)});
    }

    [[noreturn]] void refuse(int row, int column, const QString& reason) const {
        QString where = QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(columnLetters(column));
        if (column < int(columns_.size()) && columns_[size_t(column)] >= 0) {
            const QString field = fields_[size_t(columns_[size_t(column)])].name;
            const QString title = sheet_.titles.value(column);
            // When titled and the title's key differs from the field's, both are shown, as in
            // "（title → field）"; otherwise only the field.
            if (sheet_.titled && titleKey(title) != titleKey(field))
                where += QStringLiteral("（%1 → %2）").arg(title, field);
            else
                where += QStringLiteral("（%1）").arg(field);
        }
        throw ImportError(QStringLiteral("文件 \"%1\" %2：%3。没有导入任何记录。")
                              .arg(QDir::toNativeSeparators(fileName_), where, reason));
    }

    void readRow(int row, const sheet::Row& cells, std::vector<QVariant>& values) const {
        for (QVariant& v : values)
            v = QVariant();
        // Any non-blank cell beyond the mapped columns refuses the file; the message depends on
        // whether the sheet has titles.
        for (size_t c = columns_.size(); c < cells.size(); ++c)
            if (!blank(cells[c])) {
                if (sheet_.titled)
                    refuse(row, int(c),
                           QStringLiteral("表头只有 %1 列，这个单元格在表头之外").arg(columns_.size()));
                refuse(row, int(c),
                       QStringLiteral("员工档案只有 %1 个字段，这一行的单元格多于字段").arg(columns_.size()));
            }
        for (size_t c = 0; c < cells.size() && c < columns_.size(); ++c) {
            if (columns_[c] < 0) continue; // a column the clerk leaves out
            const FieldInfo& field = fields_[size_t(columns_[c])];
            const StoredValue v = storedValue(cells[c], field.name, field.kind);
            // storedValue's refusal, such as a value the field cannot hold, stops the import at
            // this cell.
            if (!v.refusal.isEmpty()) refuse(row, int(c), v.refusal);
            // An empty cell leaves its field empty; the cells after it are still read.
            if (!v.value.isNull()) values[size_t(columns_[c])] = v.value;
        }
    }

    // A title, or a line of text, where the employee number should be: the titles were not where
    // they were looked for, or a title line stands above them.
    void checkNumber(int row, int column, const QString& number) const {
        // A value longer than kMaxNumberLength is taken for a caption or note, not a number.
        if (number.size() > kMaxNumberLength)
            refuse(row, column,
                   QStringLiteral("员工编号“%1”长于 %2 个字符，不是员工编号（可能是表格的标题或说明文字）")
                       .arg(number)
                       .arg(kMaxNumberLength));
        // A plain number is its own key: most rows go without the title's normalising.
        const bool plain = std::all_of(number.begin(), number.end(), [](QChar c) {
            return c.unicode() > 0x20 && c.unicode() < 0x7f && c != u':';
        });
        if (titleKeys_.contains(plain ? number.toLower() : titleKey(number)))
            refuse(row, column,
                   QStringLiteral("“%1”是列标题，不是员工编号（请确认哪一行是标题行）").arg(number));
    }

    // Files the employee under the department its 隶属部门 names, when one node alone has that name;
    // the names no node has wait for the departments to be made.
    void file(std::vector<QVariant>& values, ImportSummary& summary) {
        // Only rows whose nodeid field exists and was left empty by the file are filed here.
        if (node_ < 0 || !values[size_t(node_)].toString().isEmpty()) return;
        const QString dept = dept_ < 0 ? QString() : values[size_t(dept_)].toString();
        const auto it = dept.isEmpty() ? nodes_.constEnd() : nodes_.constFind(dept);
        // Exactly one node has the name: its nodeid and parentid are copied into the row.
        if (it != nodes_.constEnd() && it->size() == 1) {
            values[size_t(node_)] = it->first().first;
            if (parent_ >= 0) values[size_t(parent_)] = it->first().second;
            return;
        }
        const QString number = values[size_t(number_)].toString();
        // No node has the name: the department is counted and the number waits for
        // makeDepartments.
        if (!dept.isEmpty() && it == nodes_.constEnd()) {
            missing_.add(dept);
            waiting_[dept] << number;
            return;
        }
        // Several nodes share the name: the department is only counted, and the employee stays
        // unfiled.
        if (!dept.isEmpty()) {
            ambiguous_.add(dept);
            return;
        }
        // No department given: the employee is listed by number, and by name when there is one.
        QString who = number;
        if (name_ >= 0 && !values[size_t(name_)].toString().isEmpty())
            who += QLatin1Char(' ') + values[size_t(name_)].toString();
        summary.unfiled << who;
    }

    // The departments no node names, made as the clerk answers, and their employees filed under them.
    void makeDepartments(ImportSummary& summary) {
        const QList<DepartmentCount> missing = missing_.list();
        if (missing.isEmpty()) return;
        // The question is asked once with every missing name and its head count; with no question,
        // or an empty answer, the names are reported as missing and their employees stay unfiled.
        const DepartmentMaker make = departments_ ? departments_(missing) : DepartmentMaker();
        if (!make) {
            summary.missing = missing;
            return;
        }
        auto fileOne = db_.connection().prepare(
            QStringLiteral("UPDATE FileData SET %1 = ?, %2 = ? WHERE %3 = ?")
                .arg(db::Database::quoteIdentifier(fields_[size_t(node_)].name),
                     db::Database::quoteIdentifier(parent_ >= 0 ? fields_[size_t(parent_)].name
                                                                : QStringLiteral("parentid")),
                     db::Database::quoteIdentifier(fields_[size_t(number_)].name)));
        for (const DepartmentCount& d : missing) {
            // One node is made for each missing name, in the order first met, and each waiting
            // employee is updated by number.
            const DepartmentNode node = make(d.name);
            for (const QString& number : waiting_.value(d.name)) {
                fileOne->reset();
                fileOne->bind(1, node.nodeid);
                fileOne->bind(2, node.parentid);
                fileOne->bind(3, number);
                while (fileOne->step()) {
                }
            }
            summary.created << d;
        }
    }

    db::Database& db_;
    QString fileName_;
    SheetColumns sheet_;
    ImportProgress progress_;
    DepartmentQuestion departments_;
    std::vector<FieldInfo> fields_;
    std::vector<int> columns_; // field index of each file column; -1: not imported
    std::vector<int> written_; // fields the insert names
    // Field indices, each -1 when the table lacks that field.
    int number_ = -1, name_ = -1, dept_ = -1, node_ = -1, parent_ = -1;
    QHash<QString, QVector<QPair<QString, QString>>> nodes_;
    QSet<QString> titleKeys_; // of every field and common title
    NameCounts missing_, ambiguous_;
    QHash<QString, QStringList> waiting_; // the numbers of the employees of each missing department
};

} // namespace

QString columnLetters(int column) {
    QString s;
    // Bijective base 26: 0 gives A and 25 gives Z; for 26, n=27 gives A and then n=1 gives A, so
    // "AA"; 701 gives "ZZ".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

QList<ImportField> importFields(db::Database& db) {
    QList<ImportField> out;
    for (const FieldInfo& f : fileDataFields(db))
        if (importable(f)) out.append({f.name, f.kind});
    return out;
}

SheetColumns readColumns(db::Database& db, const QString& fileName, int titleRow) {
    auto reader = sheet::openRows(fileName);
    const std::vector<FieldInfo> fields = fileDataFields(db);
    const QStringList allNames = namesOf(fields, true);
    // The rows with content among the first ten, and enough below them for the sample whichever of
    // them holds the titles.
    QList<sheet::Row> rows;
    QList<int> rowNumbers;
    int row = 0, below = 0;
    sheet::Row cells;
    // Stops once kSampleRows non-blank rows at or below kTitleSearchRows have been read; blank
    // rows are neither kept nor counted.
    while (below < kSampleRows && reader->next(row, cells)) {
        if (wholeRowBlank(cells)) continue;
        rows << cells;
        rowNumbers << row;
        if (row >= kTitleSearchRows) ++below;
    }
    SheetColumns out;
    // The non-blank rows within the search range, which are the rows offered as the titles row.
    for (int i = 0; i < rows.size() && rowNumbers[i] < kTitleSearchRows; ++i) {
        out.top << rows[i];
        out.topRows << rowNumbers[i];
    }
    // The program's own text export has no title row: its first row is an employee, whatever it holds.
    if (titleRow == kFindTitleRow) {
        titleRow = kNoTitleRow;
        // Other formats: the first candidate with at least three known titles wins; otherwise row
        // 0 counts if it looks titled, but only when the sheet's very first row has content.
        if (reader->format() != sheet::SheetFormat::TabText) {
            for (int i = 0; i < out.top.size() && titleRow < 0; ++i)
                if (knownTitles(out.top[i], allNames) >= 3) titleRow = out.topRows[i];
            if (titleRow < 0 && !out.top.isEmpty() && out.topRows[0] == 0 &&
                looksTitled(out.top[0], allNames))
                titleRow = 0;
        }
    }
    // A titles row that was not among the rows read gives -1, and the sheet is then read without
    // titles.
    const int titleAt = titleRow < 0 ? -1 : int(rowNumbers.indexOf(titleRow));
    size_t width = 0;
    // The sample is taken from below the titles; the width is that of the widest of those rows
    // read.
    for (int i = titleAt + 1; i < rows.size(); ++i) {
        if (out.sample.size() < kSampleRows) {
            out.sample << rows[i];
            out.sampleRows << rowNumbers[i];
        }
        width = std::max(width, rows[i].size());
    }
    if (titleAt < 0) {
        out.fields = positionalFields(fields, reader->format());
        return out;
    }
    out.titled = true;
    out.titleRow = titleRow;
    for (const sheet::Cell& c : rows[titleAt])
        out.titles << trimmedControl(c.displayText());
    // Pads the titles with empty ones, so every column in the sample has a title slot.
    while (out.titles.size() < int(width))
        out.titles << QString();
    const QStringList importable = importableNames(fields);
    for (const QString& title : out.titles) {
        const QString field = fieldForTitle(title, importable);
        // A field already suggested for an earlier column is not suggested again, so the later
        // column is left out.
        out.fields << (out.fields.contains(field) ? QString() : field);
    }
    return out;
}

ImportSummary importEmployees(db::Database& db, const QString& fileName, const SheetColumns& columns,
                              const ImportProgress& progress, const DepartmentQuestion& departments) {
    return Importer(db, fileName, columns, progress, departments).run();
}

ImportSummary importEmployees(db::Database& db, const QString& fileName, const ImportProgress& progress,
                              const DepartmentQuestion& departments) {
    // Uses readColumns' default titles row, so the choice of columns is fully automatic.
    return importEmployees(db, fileName, readColumns(db, fileName), progress, departments);
}

QString departmentList(const QList<DepartmentCount>& departments) {
    QStringList items;
    for (const DepartmentCount& d : departments)
        items << QStringLiteral("%1（%2 人）").arg(d.name).arg(d.employees);
    return listed(items);
}

QString importSummaryText(const ImportSummary& summary) {
    // Builds the imported count first, then a line for created, missing, ambiguous and unfiled,
    // each only when non-empty.
    QString text = QStringLiteral("成功导入 %1 条记录。").arg(summary.imported);
    if (!summary.created.isEmpty())
        text += QStringLiteral("\n新建了 %1 个部门，员工已归入：%2")
                    .arg(summary.created.size())
                    .arg(departmentList(summary.created));
    if (!summary.missing.isEmpty())
        text += QStringLiteral("\n部门树中没有这些部门，其员工没有归入部门：%1\n"
                               "在部门树中建立这些部门后，可用“按部门名称归档”把他们归入。")
                    .arg(departmentList(summary.missing));
    if (!summary.ambiguous.isEmpty())
        text += QStringLiteral("\n部门树中有不止一个节点叫这些名称，其员工没有归入部门：%1")
                    .arg(departmentList(summary.ambiguous));
    if (!summary.unfiled.isEmpty())
        text += QStringLiteral("\n以下 %1 名员工没有填写“隶属部门”，没有归入部门：%2")
                    .arg(summary.unfiled.size())
                    .arg(listed(summary.unfiled));
    return text;
}

} // namespace exchange
