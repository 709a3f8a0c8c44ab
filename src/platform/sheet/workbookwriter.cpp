#include "platform/sheet/workbookwriter.h"

#include "platform/text/fileerror.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace sheet {
namespace {

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where a text holds "_x" followed by four hex digits and "_": read back, that would be taken for an
// escaped character. libxlsxwriter escapes control characters so, but not such a text itself.
bool escapeAt(const char* s, qsizetype i, qsizetype size) {
    return i + 7 <= size && s[i] == '_' && s[i + 1] == 'x' && isHex(s[i + 2]) && isHex(s[i + 3]) &&
           isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_';
}

// The text's own "_xHHHH_" kept by escaping its underscore, as the format spells it: "_x005F_".
void appendEscaped(QByteArray& out, const char* s, qsizetype size) {
    qsizetype from = 0;
    for (qsizetype i = 0; i + 7 <= size; ++i) {
        if (!escapeAt(s, i, size)) continue;
        out.append(s + from, i - from);
        out.append("_x005F_", 7);
        from = i + 1;
    }
    out.append(s + from, size - from);
}

bool needsEscape(const char* s, qsizetype size) {
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '_', size_t(s + size - p)))); ++p)
        if (escapeAt(s, p - s, size)) return true;
    return false;
}

} // namespace

WorkbookWriter::WorkbookWriter(const QString& fileName) : fileName_(fileName) {
    const QFileInfo target(fileName);
    if (target.isDir()) fail(QString::fromLocal8Bit(std::strerror(EISDIR)));
    // Claims a name beside the target, so that the rename at the end stays on one file system.
    temporary_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                               QStringLiteral(".XXXXXX"));
    if (!temporary_.open()) {
        throw text::FileError(QStringLiteral("无法创建文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName_), temporary_.errorString()));
    }
    temporary_.close();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(QFile::encodeName(temporary_.fileName()).constData(), &options);
    if (!workbook_) fail(QStringLiteral("无法建立工作簿"));
    bold_ = workbook_add_format(workbook_);
    format_set_bold(bold_);
    text_ = workbook_add_format(workbook_);
    format_set_num_format(text_, "@");
}

WorkbookWriter::~WorkbookWriter() {
    if (workbook_) lxw_workbook_free(workbook_);
}

void WorkbookWriter::fail(const QString& reason) {
    throw text::FileError(
        QStringLiteral("无法写入文件 \"%1\"：%2").arg(QDir::toNativeSeparators(fileName_), reason));
}

void WorkbookWriter::checkCell(int error, int row, int column) {
    if (error != LXW_NO_ERROR) check(error, QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1));
}

void WorkbookWriter::check(int error, const QString& what) {
    if (error != LXW_NO_ERROR)
        fail(what + QStringLiteral("（") + QString::fromUtf8(lxw_strerror(lxw_error(error))) +
             QStringLiteral("）"));
}

void WorkbookWriter::addSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    check(workbook_validate_sheet_name(workbook_, utf8.constData()),
          QStringLiteral("工作表名“%1”").arg(name));
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_) fail(QStringLiteral("无法添加工作表“%1”").arg(name));
    sheets_ << sheet_;
    textColumns_.clear();
}

void WorkbookWriter::setColumn(int column, double width, bool text) {
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    check(worksheet_set_column(sheet_, lxw_col_t(column), lxw_col_t(column), width, text ? text_ : nullptr),
          QStringLiteral("第 %1 列").arg(column + 1));
    if (textColumns_.size() <= column) textColumns_.resize(column + 1);
    textColumns_[column] = text;
}

void WorkbookWriter::writeTitle(int row, int column, const QString& text) {
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    writeString(row, column, text.toUtf8(), bold_);
}

void WorkbookWriter::writeText(int row, int column, const QString& text) {
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    // An empty text needs no cell: the column's format covers the place. (A blank cell carrying that
    // same format, libxlsxwriter's form of it, made a third of an export's cells and of its file.)
    if (text.isEmpty()) return;
    QStringView view(text);
    if (view.size() > MaxTextLength) {
        view = view.left(MaxTextLength);
        if (view.back().isHighSurrogate()) view.chop(1);
    }
    lxw_format* format = column < textColumns_.size() && textColumns_[column] ? text_ : nullptr;
    // The place is named only when the write fails: spelling it out for every cell cost more than the write.
    writeString(row, column, view.toUtf8(), format);
}

void WorkbookWriter::writeTextUtf8(int row, int column, const char* utf8, qsizetype size) {
    // A text that may be too long goes the careful way; a UTF-8 text has no more characters than bytes.
    if (size > MaxTextLength) {
        writeText(row, column, QString::fromUtf8(utf8, size));
        return;
    }
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    if (size == 0) return; // see writeText
    cell_.resize(0);
    if (needsEscape(utf8, size))
        appendEscaped(cell_, utf8, size);
    else
        cell_.append(utf8, size);
    lxw_format* format = column < textColumns_.size() && textColumns_[column] ? text_ : nullptr;
    checkCell(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), cell_.constData(), format),
              row, column);
}

void WorkbookWriter::writeString(int row, int column, const QByteArray& utf8, lxw_format* format) {
    const char* text = utf8.constData();
    QByteArray escaped;
    if (needsEscape(text, utf8.size())) {
        appendEscaped(escaped, text, utf8.size());
        text = escaped.constData();
    }
    checkCell(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(column), text, format), row, column);
}

void WorkbookWriter::writeNumber(int row, int column, double value) {
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    checkCell(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(column), value, nullptr), row, column);
}

void WorkbookWriter::commit() {
    if (!sheet_) addSheet(QStringLiteral("Sheet1"));
    // libxlsxwriter keeps the rows of each sheet in a temporary file and does not check those writes:
    // a full disk would give a workbook with rows missing, so ask the files themselves.
    for (lxw_worksheet* sheet : std::as_const(sheets_)) {
        FILE* rows = sheet->optimize_tmpfile;
        if (rows && (std::fflush(rows) != 0 || std::ferror(rows)))
            fail(QStringLiteral("临时文件：") + QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
    }
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr; // closing frees it, whatever the outcome
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        const QString reason =
            errno ? QString::fromLocal8Bit(std::strerror(errno)) : QString::fromUtf8(lxw_strerror(error));
        fail(reason);
    }
    if (std::rename(QFile::encodeName(temporary_.fileName()).constData(),
                    QFile::encodeName(fileName_).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    temporary_.setAutoRemove(false);
}

} // namespace sheet
