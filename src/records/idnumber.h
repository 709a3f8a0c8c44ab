#pragma once
#include <QList>
#include <QString>
#include <functional>

namespace records {

// What "解析" refuses, in the order it checks. Conversion: a character that is not a digit where a
// number is read (month, day, the 17 digits of an old number, position 17); its message is the
// conversion error's own text, meant for the application's default error box.
enum class IdFault { None, Length, Month, Day, Character, Conversion };

struct IdFaultMessage {
    IdFault fault;
    QString message;
    bool selectAll; // the ID box's whole text is selected as well as focused
};

// The four plain refusals with their texts, in check order.
const QList<IdFaultMessage>& idFaultMessages();
QString idFaultMessage(IdFault fault);

// Region name for a six-digit code, or a null QString when there is no such row.
using RegionLookup = std::function<QString(const QString& code)>;

struct IdParseResult {
    IdFault fault = IdFault::None;
    QString message;     // set for every fault
    QString number;      // the 18-character number written back into the ID box
    QString birthDate;   // yyyy-MM-dd from the number, not validated beyond month and day ranges
    QString sex;         // "男" or "女"
    QString region;      // 户口: the region name, empty when no level is found
    QString nativePlace; // 籍贯: the first three characters of the region name
    // An 18-character number whose last character is not the check character of the first 17: still
    // accepted, but most likely mistyped. Empty when it matches (or the number had 15 digits).
    QString expectedCheck;
    bool ok() const { return fault == IdFault::None; }
};

// The whole of "解析" short of writing the record. Nothing in the result is meant to be written
// unless ok().
IdParseResult parseIdNumber(const QString& typed, const RegionLookup& lookup);

// The check character (ISO 7064 MOD 11-2) of 17 digits; empty when the text is not 17 digits.
QString IDToNewID(const QString& digits17);

// The codes tried for a number, most precise first: county, then xxxx00, then xx0000.
QStringList regionCodesToTry(const QString& number);
// The name of the first of those codes the lookup knows, or empty.
QString findRegion(const QString& number, const RegionLookup& lookup);

} // namespace records
