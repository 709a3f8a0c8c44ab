/*
 * Reads a typed ID number of 15 or 18 characters and derives the normalised 18-character number,
 * birth date, sex, region and native place from it. parseIdNumber runs the checks in a fixed order
 * (length, month and day conversion, month and day ranges, characters). It stops at the first
 * refusal and returns it in IdParseResult, with the text taken from idFaultMessages or built from
 * the bad field. A 15-character number gets the century "19" and a check character computed by
 * IDToNewID. The region name comes from a caller-supplied lookup, tried at three levels of
 * precision.
 */
#include "records/idnumber.h"

#include <QStringList>

namespace records {
namespace {

const QString kConversionMessage = QStringLiteral("\"%1\" 不是有效的整数值");

// Reads a field the way the number conversion of the original form did: blanks in front, an optional
// sign, then decimal digits only.
bool readInteger(const QString& field, int* value) {
    // Used here only on fields of one or two characters. " 7" gives 7 and "+3" gives 3, while
    // "1a", "" and "-" are refused.
    qsizetype i = 0;
    while (i < field.size() && field.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == QLatin1Char('+') || field.at(i) == QLatin1Char('-'))) {
        negative = field.at(i) == QLatin1Char('-');
        ++i;
    }
    // A field that is empty, or holds only blanks or a sign, has no digits and is refused.
    if (i >= field.size()) return false;
    int result = 0;
    for (; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        result = result * 10 + (c.unicode() - '0');
    }
    *value = negative ? -result : result;
    return true;
}

IdParseResult fault(IdFault kind, const QString& message = QString()) {
    IdParseResult r;
    r.fault = kind;
    // A null message picks the table text for the kind, and any message passed in replaces it.
    r.message = message.isNull() ? idFaultMessage(kind) : message;
    return r;
}

// For example, a month field "1a" yields the conversion text with "1a" inserted.
IdParseResult conversionFault(const QString& field) {
    return fault(IdFault::Conversion, kConversionMessage.arg(field));
}

// Everything with a code of 0x20 or below is stripped from both ends, so tabs and line breaks from
// a paste go too, not only spaces.
QString trimControls(const QString& s) {
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && s.at(to - 1).unicode() <= 0x20)
        --to;
    return s.mid(from, to - from);
}

// Counts characters rather than UTF-16 units: a surrogate pair counts as one, so a region name is
// never cut inside a character.
QString firstCharacters(const QString& s, int count) {
    qsizetype end = 0;
    for (int n = 0; n < count && end < s.size(); ++n)
        end += (s.at(end).isHighSurrogate() && end + 1 < s.size() && s.at(end + 1).isLowSurrogate()) ? 2 : 1;
    return s.left(end);
}

} // namespace

// The list is in check order. Only the Character refusal also selects the whole ID box text.
const QList<IdFaultMessage>& idFaultMessages() {
    static const QList<IdFaultMessage> messages{
        {IdFault::Length, QStringLiteral("你输入的身份证号码不对，应该是15或者18位"), false},
        {IdFault::Month, QStringLiteral("对不起，你输入的月份不对，请检查"), false},
        {IdFault::Day, QStringLiteral("对不起，你输入的日期不对，请检查"), false},
        {IdFault::Character, QStringLiteral("对不起，你输入或者粘贴进来的身份证号码无效，请检查"), true},
    };
    return messages;
}

QString idFaultMessage(IdFault fault) {
    for (const IdFaultMessage& m : idFaultMessages())
        if (m.fault == fault) return m.message;
    // None and Conversion have no entry and give a null string; Conversion gets its text from
    // conversionFault instead.
    return QString();
}

// Each digit is multiplied by its weight, and the sum modulo 11 picks the check character. For
// example, "00000000000000001" gives 1×2 = 2, and checks[2] is 'X'.
QString IDToNewID(const QString& digits17) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    if (digits17.size() != 17) return QString();
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const QChar c = digits17.at(i);
        // A non-digit gives an empty result, which callers read as "no check character can be
        // computed".
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QString();
        sum += (c.unicode() - '0') * weights[i];
    }
    return QString(QLatin1Char(checks[sum % 11]));
}

QStringList regionCodesToTry(const QString& number) {
    // For "110105…" the codes are "110105", "110100" and "110000", tried in that order.
    return {number.left(6), number.left(4) + QStringLiteral("00"), number.left(2) + QStringLiteral("0000")};
}

QString findRegion(const QString& number, const RegionLookup& lookup) {
    if (!lookup) return QString();
    for (const QString& code : regionCodesToTry(number)) {
        const QString name = lookup(code);
        // A null result means not found. A non-null empty name still counts as found and ends the
        // search.
        if (!name.isNull()) return name;
    }
    return QString();
}

IdParseResult parseIdNumber(const QString& typed, const RegionLookup& lookup) {
    const QString t = trimControls(typed);
    // Length is judged after trimming, so 16 or 17 characters are refused here.
    if (t.size() != 15 && t.size() != 18) return fault(IdFault::Length);

    const bool old = t.size() == 15;
    // The month starts at index 8 in the old form (6 region digits and a 2-digit year) and at
    // index 10 in the new form (4-digit year).
    const QString monthField = t.mid(old ? 8 : 10, 2);
    const QString dayField = t.mid(old ? 10 : 12, 2);
    int month = 0;
    int day = 0;
    // A non-digit in the month or day is reported as a conversion error before any range or
    // character check. For example, month "1X" never reaches the Character check.
    if (!readInteger(monthField, &month)) return conversionFault(monthField);
    if (!readInteger(dayField, &day)) return conversionFault(dayField);
    if (month < 1 || month > 12) return fault(IdFault::Month);
    // The day is only checked against 1 to 31 whatever the month, so "0230" passes.
    if (day < 1 || day > 31) return fault(IdFault::Day);

    // 'X' or 'x' passes here in any position, not only the last.
    for (const QChar c : t)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('X') &&
            c != QLatin1Char('x'))
            return fault(IdFault::Character);

    IdParseResult r;
    r.region = findRegion(t, lookup);
    // A number with no known region gets an empty but non-null text.
    if (r.region.isNull()) r.region = QStringLiteral("");

    if (old) {
        // The 15 characters become 17: 6 region digits, the century "19", then the remaining 9
        // (2-digit year, month, day, 3-digit sequence).
        const QString digits = t.left(6) + QStringLiteral("19") + t.mid(6, 9);
        const QString check = IDToNewID(digits);
        // An empty check means an 'X' sits among the 17 characters; the first such character is
        // named in the conversion message.
        if (check.isEmpty()) {
            for (const QChar c : digits)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return conversionFault(QString(c));
        }
        r.number = digits + check;
    } else {
        r.number = t;
        const QString check = IDToNewID(t.left(17));
        // A wrong last character does not refuse the number; only expectedCheck is filled. The
        // comparison ignores case, so a final 'x' matches 'X'.
        if (!check.isEmpty() && check.compare(t.right(1), Qt::CaseInsensitive) != 0) r.expectedCheck = check;
    }
    // Read from the normalised 18-character number, so both forms give yyyy-MM-dd, e.g. indexes
    // 6–9 hold "1985".
    r.birthDate =
        r.number.mid(6, 4) + QLatin1Char('-') + r.number.mid(10, 2) + QLatin1Char('-') + r.number.mid(12, 2);

    int sequence = 0;
    // Index 16 is the last sequence digit. Odd means 男 and even means 女: "…3" gives 男 and "…4"
    // gives 女. An 'x' here leads to a conversion refusal.
    const QString sexField = r.number.mid(16, 1);
    if (!readInteger(sexField, &sequence)) return conversionFault(sexField);
    r.sex = sequence % 2 ? QStringLiteral("男") : QStringLiteral("女");
    // With an empty region the native place is empty as well.
    r.nativePlace = firstCharacters(r.region, 3);
    return r;
}

} // namespace records
