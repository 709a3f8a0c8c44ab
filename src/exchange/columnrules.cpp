/*
 * Maps a clerk's spreadsheet onto employee fields. Column titles are compared through titleKey,
 * first against the field names and then against a table of common titles. storedValue turns each
 * cell into the value to store or a reason for refusing it. Dates may be typed forms, yyyymmdd
 * numbers or spreadsheet day numbers, and are all written as yyyy-MM-dd. ColumnMemory keeps
 * confirmed column mappings in a JSON file keyed by the sorted set of title keys: it reads the
 * file whole when it is made and rewrites it whole on each remember.
 */
#include "exchange/columnrules.h"

#include "platform/text/fileerror.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace exchange {
namespace {

QString plain(const QString& s) {
    // NFKC turns full-width letters, digits and punctuation into their plain forms, so "２０２４／３／５"
    // can match the date patterns.
    return s.normalized(QString::NormalizationForm_KC).trimmed();
}

// Fields holding long digit strings that a spreadsheet, taking them for numbers, cuts to 15 digits
// and shows as 1.10105E+17.
bool holdsLongDigits(const QString& field) {
    return field == QStringLiteral("身份证号") || field == QStringLiteral("银行卡号");
}

QString lostDigits(const QString& shown) {
    return QStringLiteral("“%1”是表格把号码当作数字保存的结果，15 位以后的数字已经丢失；"
                          "请把这一列设为文本格式，重新输入号码后再导入")
        .arg(shown);
}

// "yyyy-MM-dd" spelt out: QDate::toString goes through the calendar's formatter, a tenth of an import's time.
QString dayText(const QDate& d) {
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    // Years outside 1 to 9999 do not fit four digits, so those days go through QDate::toString. An
    // invalid date, such as 2024-02-30, gives an empty string.
    if (!d.isValid() || y < 1 || y > 9999)
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // Ten characters plus the closing NUL.
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, day);
    return QString::fromLatin1(text, 10);
}

int digit(QChar c) {
    // Only ASCII digits count. A full-width digit gives -1, which sends the text to the slower
    // path.
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

// The stored form "2024-03-05" as most cells hold it, read without normalising and matching: the same
// day the patterns give, at a fraction of their cost. -1 when the text is in another form.
int storedFormDigits(const QString& s, int at, int count) {
    int n = 0;
    // The caller has already checked the length, so every index from at to at+count-1 is in range.
    for (int i = at; i < at + count; ++i) {
        const int d = digit(s.at(i));
        if (d < 0) return -1;
        n = n * 10 + d;
    }
    return n;
}

} // namespace

const QList<QPair<QString, QString>>& commonTitles() {
    // Built once, on the first call, from the UTF-16 table and shared by every later call.
    static const QList<QPair<QString, QString>> titles = [] {
        const char16_t* const table[][2] = {
            {u"工号", u"员工编号"},
            {u"职工编号", u"员工编号"},
            {u"员工号", u"员工编号"},
            {u"职工号", u"员工编号"},
            {u"人员编号", u"员工编号"},
            {u"编号", u"员工编号"},
            {u"员工姓名", u"姓名"},
            {u"职工姓名", u"姓名"},
            {u"名字", u"姓名"},
            {u"部门", u"隶属部门"},
            {u"所属部门", u"隶属部门"},
            {u"所在部门", u"隶属部门"},
            {u"部门名称", u"隶属部门"},
            {u"出生日期", u"出生年月"},
            {u"生日", u"出生年月"},
            {u"出生年月日", u"出生年月"},
            {u"身份证", u"身份证号"},
            {u"身份证号码", u"身份证号"},
            {u"证件号码", u"身份证号"},
            {u"证件号", u"身份证号"},
            {u"手机", u"电话"},
            {u"联系电话", u"电话"},
            {u"手机号", u"电话"},
            {u"手机号码", u"电话"},
            {u"电话号码", u"电话"},
            {u"住址", u"地址"},
            {u"家庭住址", u"地址"},
            {u"联系地址", u"地址"},
            {u"现住址", u"地址"},
            {u"户籍", u"户口"},
            {u"户口所在地", u"户口"},
            {u"户籍所在地", u"户口"},
            {u"邮政编码", u"邮编"},
            {u"邮箱", u"电子邮件"},
            {u"电子邮箱", u"电子邮件"},
            {u"email", u"电子邮件"},
            {u"e-mail", u"电子邮件"},
            {u"文化程度", u"学历"},
            {u"最高学历", u"学历"},
            {u"所学专业", u"专业"},
            {u"毕业学校", u"毕业院校"},
            {u"技术职称", u"职称"},
            {u"外语", u"外语语种"},
            {u"参加工作时间", u"何时工作"},
            {u"参加工作日期", u"何时工作"},
            {u"婚姻", u"婚姻状况"},
            {u"婚否", u"婚姻状况"},
            {u"备注", u"备注说明"},
            {u"说明", u"备注说明"},
            {u"合同签订日期", u"合同签定日期"},
            {u"合同开始日期", u"合同签定日期"},
            {u"合同到期日", u"合同终止日期"},
            {u"合同到期日期", u"合同终止日期"},
            {u"合同结束日期", u"合同终止日期"},
            {u"入职日期", u"入本单位日期"},
            {u"入职时间", u"入本单位日期"},
            {u"到岗日期", u"入本单位日期"},
            {u"离职时间", u"离职日期"},
            {u"试用开始日期", u"开始试用日期"},
            {u"试用结束日期", u"终止试用日期"},
            {u"试用期满日期", u"终止试用日期"},
            {u"银行账号", u"银行卡号"},
            {u"工资卡号", u"银行卡号"},
            {u"开户行", u"银行名称"},
            {u"开户银行", u"银行名称"},
            {u"社保账号", u"社保号"},
            {u"社会保险号", u"社保号"},
            {u"医保号", u"医保证号"},
            {u"简历", u"个人简历"},
            {u"驾驶证", u"驾照"},
            {u"驾驶证号", u"驾照"},
            {u"护照号", u"护照"},
        };
        QList<QPair<QString, QString>> out;
        for (const auto& row : table)
            out.append({QString::fromUtf16(row[0]), QString::fromUtf16(row[1])});
        return out;
    }();
    return titles;
}

QString titleKey(const QString& title) {
    QString s = title.normalized(QString::NormalizationForm_KC);
    // Whitespace is removed inside the title as well, so "出生 日期" and "出生日期" give the same key.
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    // Checked after normalising, so a full-width colon counts too; all trailing colons go, and
    // "电话：" becomes "电话".
    while (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    return s.toLower();
}

QString fieldForTitle(const QString& title, const QStringList& fields) {
    const QString key = titleKey(title);
    if (key.isEmpty()) return QString();
    // A title already spelt like one of the offered fields wins before the common titles are
    // tried.
    for (const QString& f : fields)
        if (titleKey(f) == key) return f;
    for (const auto& [common, field] : commonTitles())
        if (titleKey(common) == key) return fields.contains(field) ? field : QString();
    return QString();
}

bool isDateField(const QString& field) {
    static const QStringList dates = {QStringLiteral("出生年月"),     QStringLiteral("何时工作"),
                                      QStringLiteral("合同签定日期"), QStringLiteral("合同终止日期"),
                                      QStringLiteral("入本单位日期"), QStringLiteral("离职日期"),
                                      QStringLiteral("开始试用日期"), QStringLiteral("终止试用日期")};
    return dates.contains(field);
}

QString dateFromText(const QString& text, bool* recognised) {
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                       "(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    static const QRegularExpression run(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    // Fast path for text already in stored form: ASCII digits with dashes at positions 4 and 7. It
    // sets recognised even when the day is not real, so "2024-02-30" gives an empty result, as the
    // patterns would.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const int y = storedFormDigits(text, 0, 4), m = storedFormDigits(text, 5, 2),
                  d = storedFormDigits(text, 8, 2);
        if (y >= 0 && m >= 0 && d >= 0) {
            *recognised = true;
            return dayText(QDate(y, m, d));
        }
    }
    // Any other text is normalised and tried first against the separated form, then against eight
    // digits in a row. The separated form also allows a closing 日 and a time of day after the
    // date; the time is dropped.
    const QString s = plain(text);
    QRegularExpressionMatch m = separated.match(s);
    if (!m.hasMatch()) m = run.match(s);
    *recognised = m.hasMatch();
    if (!m.hasMatch()) return QString();
    // QDate rejects months and days out of range, so the result is empty while recognised stays
    // true.
    return dayText(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
}

QString dateFromSerial(double serial) {
    // Nothing is returned below 1 or from 2958466 on, which is the day after 9999-12-31. floor
    // drops the time-of-day fraction.
    if (!std::isfinite(serial) || serial < 1 || serial >= 2958466) return QString();
    const qint64 day = qint64(std::floor(serial));
    // Spreadsheets count a 29 February 1900 that never was; days before it are one off.
    if (day == 60) return QString();
    // Serial 1 becomes 1899-12-31 plus one day, which is 1900-01-01. Serial 61 becomes 1899-12-30
    // plus 61 days, which is 1900-03-01, so the nonexistent day 60 is skipped.
    const QDate base = day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return dayText(base.addDays(day));
}

StoredValue storedValue(const sheet::Cell& cell, const QString& field, db::FieldKind kind) {
    using Kind = sheet::Cell::Kind;
    // The checks run in this order: error cells, empty cells, the field's storage kind, date
    // fields, and then numbers in text fields.
    if (cell.kind == Kind::Error) return {{}, QStringLiteral("单元格是错误值 %1").arg(cell.text)};
    const QString shown = cell.displayText();
    const QString text = shown.trimmed();
    // Nothing but spaces and control characters (a NUL alone) is an empty cell.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; })) return {};
    switch (kind) {
    case db::FieldKind::Image:
        return {{}, QStringLiteral("照片不能从表格导入，这一列应当是空的")};
    case db::FieldKind::Integer: {
        bool ok = false;
        // Parsed from the trimmed display text rather than the cell's number, so text such as
        // "12.0" is refused as an integer.
        const qint64 v = text.toLongLong(&ok);
        if (!ok) return {{}, QStringLiteral("“%1”不是整数").arg(shown)};
        return {v, {}};
    }
    case db::FieldKind::Float: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) return {{}, QStringLiteral("“%1”不是数值").arg(shown)};
        return {v, {}};
    }
    default:
        break;
    }

    if (isDateField(field)) {
        switch (cell.kind) {
        case Kind::Date:
            return {text, {}};
        case Kind::DateTime:
            // Only the first ten characters, the day, are kept.
            return {text.left(10), {}};
        case Kind::Number: {
            bool recognised = false;
            QString day;
            // A whole number from 10000000 to 99999999 is read as yyyymmdd, so 20240305 gives
            // 2024-03-05. Other numbers are taken as spreadsheet day numbers. Only an empty result
            // is checked afterwards.
            if (cell.number == std::floor(cell.number) && cell.number >= 10000000 && cell.number < 100000000)
                day = dateFromText(QString::number(qint64(cell.number)), &recognised);
            else
                day = dateFromSerial(cell.number);
            if (day.isEmpty()) return {{}, QStringLiteral("“%1”不是日期").arg(shown)};
            return {day, {}};
        }
        case Kind::Time:
            return {{}, QStringLiteral("“%1”是时刻，不是日期").arg(shown)};
        default: {
            bool recognised = false;
            const QString day = dateFromText(text, &recognised);
            // A recognised form that names no real day is refused. Text in no recognised form is
            // stored trimmed, as typed.
            if (recognised && day.isEmpty()) return {{}, QStringLiteral("“%1”不是有效的日期").arg(shown)};
            // Words such as "不详" stay as typed, as the record form lets them stand.
            return {recognised ? day : text, {}};
        }
        }
    }

    // A number of 15 or more digits is refused in every field, since the spreadsheet has already
    // cut its digits. In the ID and bank-card fields, a number with a fraction is refused as the
    // same loss.
    if (cell.kind == Kind::Number && std::isfinite(cell.number) &&
        (std::fabs(cell.number) >= 1e15 ||
         (holdsLongDigits(field) && cell.number != std::floor(cell.number))))
        return {{}, lostDigits(shown)};
    if (holdsLongDigits(field)) {
        // Text such as 1.10105E+17 is how a spreadsheet shows such a number, so it is refused too.
        static const QRegularExpression scientific(QStringLiteral("^[0-9](\\.[0-9]*)?[eE]\\+?[0-9]+$"));
        if (scientific.match(plain(text)).hasMatch()) return {{}, lostDigits(shown)};
    }
    if (field == QStringLiteral("性别")) {
        // The record form offers 男 and 女.
        const QString s = plain(text).toLower();
        if (s == QStringLiteral("男") || s == QStringLiteral("男性") || s == QStringLiteral("m") ||
            s == QStringLiteral("male"))
            return {QStringLiteral("男"), {}};
        if (s == QStringLiteral("女") || s == QStringLiteral("女性") || s == QStringLiteral("f") ||
            s == QStringLiteral("female"))
            return {QStringLiteral("女"), {}};
    }
    // Every other field keeps the trimmed text.
    return {text, {}};
}

// A missing or unreadable file leaves the memory empty.
ColumnMemory::ColumnMemory(const QString& fileName) : fileName_(fileName) {
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly)) return;
    // A damaged file only costs the remembered mappings.
    const QJsonArray maps =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("maps")).toArray();
    for (const QJsonValue& m : maps) {
        const QJsonArray titles = m.toObject().value(QStringLiteral("titles")).toArray();
        const QJsonArray fields = m.toObject().value(QStringLiteral("fields")).toArray();
        // An entry whose lists of titles and fields differ in length is skipped.
        if (titles.size() != fields.size()) continue;
        QStringList keys;
        QList<QPair<QString, QString>> columns;
        for (int i = 0; i < titles.size(); ++i) {
            // Stored titles are keyed again when loaded, so they are compared the same way as the
            // titles of a new sheet.
            keys << titleKey(titles[i].toString());
            columns.append({keys.last(), fields[i].toString()});
        }
        // A later entry with the same set of titles replaces an earlier one.
        maps_.insert(keyOf(keys), columns);
    }
}

QString ColumnMemory::keyOf(const QStringList& titles) {
    QStringList keys;
    for (const QString& t : titles)
        keys << titleKey(t);
    std::sort(keys.begin(), keys.end());
    // Sorting makes the key independent of column order, and the separator U+001F keeps titles
    // from running together. Titles "姓名","工号" and "工号","姓名" give the same key.
    return keys.join(QChar(0x1f));
}

QStringList ColumnMemory::recall(const QStringList& titles) const {
    const auto it = maps_.constFind(keyOf(titles));
    if (it == maps_.constEnd()) return {};
    // A copy is taken so that each title takes the first remaining column with its key and removes
    // it. Two columns with the same title get their fields in the order they were remembered.
    QList<QPair<QString, QString>> left = *it;
    QStringList fields;
    for (const QString& t : titles) {
        const QString key = titleKey(t);
        const auto at = std::find_if(left.begin(), left.end(), [&](const auto& c) { return c.first == key; });
        fields << at->second; // the same titles: every one is there
        left.erase(at);
    }
    return fields;
}

void ColumnMemory::remember(const QStringList& titles, const QStringList& fields) {
    QList<QPair<QString, QString>> columns;
    for (int i = 0; i < titles.size(); ++i)
        columns.append({titleKey(titles[i]), fields.value(i)});
    maps_.insert(keyOf(titles), columns);

    QJsonArray maps;
    // The whole memory is written each time, not only the new entry.
    for (auto it = maps_.constBegin(); it != maps_.constEnd(); ++it) {
        QJsonArray t, f;
        for (const auto& c : it.value()) {
            t << c.first;
            f << c.second;
        }
        maps << QJsonObject{{QStringLiteral("titles"), t}, {QStringLiteral("fields"), f}};
    }
    // On the server engine nothing else may have made the data folder yet.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file as it was.
    QSaveFile out(fileName_);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("maps"), maps}}).toJson()) < 0 || !out.commit())
        throw text::FileError(QStringLiteral("无法写入文件 \"%1\"：%2")
                                  .arg(QDir::toNativeSeparators(fileName_), out.errorString()));
}

} // namespace exchange
