/*
 * Writes every FileData column except image-kind ones, row by row in rowid order, as
 * TAB-terminated GBK lines ending in CR LF, with values quoted as appendTextValue decides. Rows
 * collect in a buffer that is flushed into a QSaveFile once it reaches 256 KiB. A write failure or
 * a cancellation throws and discards the temporary file, so any earlier file of that name stays as
 * it was.
 */
#include "exchange/textexport.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/text/fileerror.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QSaveFile>
#include <cstring>

namespace exchange {
namespace {

// Flush threshold; the reserve below adds 64 KiB of headroom, so the row that crosses this size
// usually fits without reallocating.
constexpr qsizetype kFlushAt = 256 * 1024;
constexpr int kProgressEvery = 1000;

[[noreturn]] void writeFailed(const QString& fileName, const QString& reason) {
    throw text::FileError(
        QStringLiteral("无法写入文件 \"%1\"：%2").arg(QDir::toNativeSeparators(fileName), reason));
}

} // namespace

void appendTextValue(QByteArray& out, const char* utf8, qsizetype size) {
    // The first pass stops at the first TAB, CR, LF, quote or NUL; a value with none of them is
    // converted whole.
    bool quote = false;
    for (qsizetype i = 0; i < size && !quote; ++i) {
        const char c = utf8[i];
        // A NUL goes between quotes too: the import takes a file with a NUL outside them for binary.
        quote = c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\0';
    }
    if (!quote) {
        text::appendGbkFromUtf8(out, utf8, size);
        return;
    }
    // TAB, CR, LF and '"' are single bytes in UTF-8 and in GBK alike, so quoting can work on either.
    out += '"';
    qsizetype from = 0;
    // Copies each run up to and including a quote, then adds a second quote. For example, a"b
    // becomes "a""b".
    for (qsizetype i = 0; i < size; ++i) {
        if (utf8[i] != '"') continue;
        text::appendGbkFromUtf8(out, utf8 + from, i + 1 - from);
        out += '"';
        from = i + 1;
    }
    text::appendGbkFromUtf8(out, utf8 + from, size - from);
    out += '"';
}

int exportFileDataText(db::Database& db, const QString& fileName, const TextExportProgress& progress) {
    QStringList columns;
    {
        // LIMIT 0 returns the column names and declared types without reading any rows.
        auto probe = db.prepare(QStringLiteral("SELECT * FROM FileData LIMIT 0"));
        for (int i = 0; i < probe->columnCount(); ++i)
            if (db::kindFromDeclaredType(probe->declaredType(i)) != db::FieldKind::Image)
                columns << db::Database::quoteIdentifier(probe->columnName(i));
    }
    // The order the records were entered in, on either engine (the server keeps no order of its own).
    auto st = db.prepare(
        QStringLiteral("SELECT %1 FROM FileData ORDER BY rowid").arg(columns.join(QLatin1Char(','))));
    const int n = st->columnCount();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) writeFailed(fileName, file.errorString());
    QByteArray buffer;
    buffer.reserve(kFlushAt + 64 * 1024);
    int lines = 0;
    while (st->step()) {
        for (int i = 0; i < n; ++i) {
            // A NULL writes nothing, so that field is just its TAB. Floats keep 15 significant
            // digits.
            switch (st->type(i)) {
            case db::ValueType::Null:
                break;
            case db::ValueType::Integer:
                buffer += QByteArray::number(st->intValue(i));
                break;
            case db::ValueType::Float:
                buffer += QByteArray::number(st->floatValue(i), 'g', 15);
                break;
            case db::ValueType::Text:
            case db::ValueType::Blob: {
                const QByteArrayView v = st->bytes(i, st->type(i));
                appendTextValue(buffer, v.data(), v.size());
                break;
            }
            }
            // Every field, the last one included, is followed by a TAB.
            buffer += '\t';
        }
        buffer += "\r\n";
        ++lines;
        if (buffer.size() >= kFlushAt) {
            if (file.write(buffer) != buffer.size()) writeFailed(fileName, file.errorString());
            buffer.clear();
        }
        // Checked every 1000 lines; a false answer drops the temporary file, so nothing already
        // buffered or flushed survives.
        if (progress && lines % kProgressEvery == 0 && !progress(lines)) {
            file.cancelWriting();
            throw text::FileError(QStringLiteral("导出已取消"));
        }
    }
    if (file.write(buffer) != buffer.size()) writeFailed(fileName, file.errorString());
    // commit() replaces the target file only after the last buffer has been written.
    if (!file.commit()) writeFailed(fileName, file.errorString());
    return lines;
}

} // namespace exchange
