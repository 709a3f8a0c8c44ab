#include "exchange/workbookimport.h"

#include "exchange/columnrules.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/sheet/sheetreader.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <vector>

namespace exchange {
namespace {

constexpr int kProgressEvery = 500;
constexpr int kListedNumbers = 20;

struct FieldInfo {
    QString name;
    db::FieldKind kind;
};

std::vector<FieldInfo> fileDataFields(db::Database& db) {
    auto st = db.prepare(QStringLiteral("SELECT * FROM FileData LIMIT 0"));
    std::vector<FieldInfo> fields;
    for (int i = 0; i < st->columnCount(); ++i)
        fields.push_back({st->columnName(i), db::kindFromDeclaredType(st->declaredType(i))});
    return fields;
}

// Trimmed as the first cell is checked: spaces and control characters at both ends.
QString trimmedControl(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

bool blank(const sheet::Cell& c) {
    return c.isEmpty() || (c.kind == sheet::Cell::Kind::Text && trimmedControl(c.text).isEmpty());
}

QString listed(const QStringList& items) {
    QStringList shown = items.mid(0, kListedNumbers);
    QString text = shown.join(QStringLiteral("、"));
    if (items.size() > kListedNumbers) text += QStringLiteral(" 等 %1 个").arg(items.size());
    return text;
}

// The rows (from 0) where each number was read: the first of every number, the others of the few read
// more than once (a list for every row cost a tenth of an import).
struct NumberRows {
    QHash<QString, int> first;
    QHash<QString, QVector<int>> more;

    QVector<int> of(const QString& number) const {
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

QString emptyRowNote(int emptyRow) {
    if (emptyRow <= 0) return QString();
    return QStringLiteral("\n第 %1 行是空行，导入到此为止；它下面还有内容的行没有导入。").arg(emptyRow);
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
        if (!isTitleCell(c)) return false;
        if (!fieldForTitle(c.text, fieldNames).isEmpty()) named = true;
    }
    return named;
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

class Importer {
  public:
    Importer(db::Database& db, const QString& fileName, const SheetColumns& columns,
             const ImportProgress& progress)
        : db_(db), fileName_(fileName), sheet_(columns), progress_(progress) {}

    ImportSummary run() {
        auto reader = sheet::openRows(fileName_);
        fields_ = fileDataFields(db_);
        if (fields_.empty()) throw ImportError(QStringLiteral("员工档案表没有字段"));
        for (const QString& f : sheet_.fields)
            columns_.push_back(f.isEmpty() ? -1 : fieldIndex(f));
        for (size_t c = 0; c < columns_.size(); ++c)
            if (!sheet_.fields[int(c)].isEmpty() && columns_[c] < 0)
                throw ImportError(QStringLiteral("员工档案表没有“%1”字段").arg(sheet_.fields[int(c)]));
        for (size_t c = 0; c < columns_.size(); ++c)
            for (size_t d = c + 1; d < columns_.size(); ++d)
                if (columns_[c] >= 0 && columns_[c] == columns_[d])
                    throw ImportError(QStringLiteral("第 %1 列和第 %2 列都导入到“%3”，没有导入任何记录。")
                                          .arg(columnLetters(int(c)), columnLetters(int(d)),
                                               fields_[size_t(columns_[c])].name));
        number_ = fieldIndex(QStringLiteral("员工编号"));
        if (number_ < 0) throw ImportError(QStringLiteral("员工档案表没有“员工编号”字段"));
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

        QStringList names, marks;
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
        int expected = 0;
        int row = 0;
        sheet::Row cells;
        while (reader->next(row, cells)) {
            // Reading ends at the first wholly empty row; the clerk hears of rows with values after it.
            if (row != expected || wholeRowBlank(cells)) {
                bool more = row != expected;
                while (!more && reader->next(row, cells))
                    more = !wholeRowBlank(cells);
                if (more) summary.emptyRow = expected + 1;
                break;
            }
            expected = row + 1;
            if (row == 0 && sheet_.titled) continue;
            if (numberColumn >= cells.size() || blank(cells[numberColumn]))
                refuse(row, int(numberColumn), QStringLiteral("这一行有内容，但没有员工编号"));
            readRow(row, cells, values);

            const QString number = values[size_t(number_)].toString();
            bool refused = false;
            const qsizetype known = rowsOf.first.size();
            int& first = rowsOf.first[number];
            if (rowsOf.first.size() == known) {
                QVector<int>& more = rowsOf.more[number];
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
            if (refused || !present.isEmpty() || !twice.isEmpty()) continue; // keep looking, write no more

            file(values, summary);
            insert->reset();
            for (int i = 0; i < int(written_.size()); ++i)
                insert->bind(i + 1, values[size_t(written_[size_t(i)])]);
            while (insert->step()) {
            }
            ++summary.imported;
            if (progress_ && summary.imported % kProgressEvery == 0 && !progress_(summary.imported))
                throw ImportError(QStringLiteral("导入已取消，没有导入任何记录。"));
        }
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
                QStringLiteral("文件 \"%1\" 中没有可导入的记录。").arg(QDir::toNativeSeparators(fileName_)) +
                emptyRowNote(summary.emptyRow));
        exists.reset();
        insert.reset();
        tx.commit();
        return summary;
    }

  private:
    int fieldIndex(const QString& name) const {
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
            if (!v.refusal.isEmpty()) refuse(row, int(c), v.refusal);
            // An empty cell leaves its field empty; the cells after it are still read.
            if (!v.value.isNull()) values[size_t(columns_[c])] = v.value;
        }
    }

    // Files the employee under the department its 隶属部门 names, when one node alone has that name.
    void file(std::vector<QVariant>& values, ImportSummary& summary) const {
        if (node_ < 0 || !values[size_t(node_)].toString().isEmpty()) return;
        const QString dept = dept_ < 0 ? QString() : values[size_t(dept_)].toString();
        const auto it = nodes_.constFind(dept);
        if (!dept.isEmpty() && it != nodes_.constEnd() && it->size() == 1) {
            values[size_t(node_)] = it->first().first;
            if (parent_ >= 0) values[size_t(parent_)] = it->first().second;
            return;
        }
        QString who = values[size_t(number_)].toString();
        if (name_ >= 0 && !values[size_t(name_)].toString().isEmpty())
            who += QLatin1Char(' ') + values[size_t(name_)].toString();
        summary.unfiled << who;
    }

    db::Database& db_;
    QString fileName_;
    SheetColumns sheet_;
    ImportProgress progress_;
    std::vector<FieldInfo> fields_;
    std::vector<int> columns_; // field index of each file column; -1: not imported
    std::vector<int> written_; // fields the insert names
    int number_ = -1, name_ = -1, dept_ = -1, node_ = -1, parent_ = -1;
    QHash<QString, QVector<QPair<QString, QString>>> nodes_;
};

} // namespace

QString columnLetters(int column) {
    QString s;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

QList<ImportField> importFields(db::Database& db) {
    QList<ImportField> out;
    for (const FieldInfo& f : fileDataFields(db))
        if (f.kind != db::FieldKind::Image) out.append({f.name, f.kind});
    return out;
}

SheetColumns readColumns(db::Database& db, const QString& fileName) {
    auto reader = sheet::openRows(fileName);
    const std::vector<FieldInfo> fields = fileDataFields(db);
    SheetColumns out;
    int row = 0, expected = 0;
    size_t width = 0;
    sheet::Row cells;
    while (out.sample.size() < kSampleRows && reader->next(row, cells)) {
        if (row != expected || wholeRowBlank(cells)) break; // where the import stops reading
        expected = row + 1;
        // The program's own text export has no title row: its first row is an employee, whatever it holds.
        if (row == 0 && reader->format() != sheet::SheetFormat::TabText &&
            looksTitled(cells, namesOf(fields, true))) {
            out.titled = true;
            for (const sheet::Cell& c : cells)
                out.titles << trimmedControl(c.displayText());
        } else {
            out.sample << cells;
            out.sampleRows << row;
        }
        width = std::max(width, cells.size());
    }
    if (!out.titled) {
        out.fields = positionalFields(fields, reader->format());
        return out;
    }
    while (out.titles.size() < int(width))
        out.titles << QString();
    const QStringList importable = namesOf(fields, false);
    for (const QString& title : out.titles) {
        const QString field = fieldForTitle(title, importable);
        out.fields << (out.fields.contains(field) ? QString() : field);
    }
    return out;
}

ImportSummary importEmployees(db::Database& db, const QString& fileName, const SheetColumns& columns,
                              const ImportProgress& progress) {
    return Importer(db, fileName, columns, progress).run();
}

ImportSummary importEmployees(db::Database& db, const QString& fileName, const ImportProgress& progress) {
    return importEmployees(db, fileName, readColumns(db, fileName), progress);
}

QString importSummaryText(const ImportSummary& summary) {
    QString text =
        QStringLiteral("成功导入 %1 条记录。").arg(summary.imported) + emptyRowNote(summary.emptyRow);
    if (!summary.unfiled.isEmpty())
        text += QStringLiteral("\n以下 %1 名员工没有归入部门（“隶属部门”不是部门树中唯一的部门名称）：\n%2")
                    .arg(summary.unfiled.size())
                    .arg(listed(summary.unfiled));
    return text;
}

} // namespace exchange
