#include "platform/sheet/numberformat.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace sheet {

DateFormatKind formatCodeKind(const QString& code) {
    QString plain;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            if (ch == u'"') quoted = false;
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // the next character is shown as it is
        } else if (ch == u'[') {
            const int end = code.indexOf(u']', i);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time; colours, conditions and locales say nothing of dates
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                plain += inside;
            i = end;
        } else if (ch == u';') {
            break; // the first section decides
        } else {
            plain += ch.toLower();
        }
    }
    if (plain.contains(QLatin1String("general"))) return DateFormatKind::None;
    bool day = false, month = false, time = false;
    for (int i = 0; i < plain.size(); ++i) {
        const QChar ch = plain.at(i);
        if (ch == u'y' || ch == u'd') {
            day = true;
        } else if (ch == u'e') {
            // "0.00E+00" is a number in scientific form; an E alone is the year of an era
            const QChar next = i + 1 < plain.size() ? plain.at(i + 1) : QChar();
            if (next != u'+' && next != u'-') day = true;
        } else if (ch == u'h' || ch == u's') {
            time = true;
        } else if (ch == u'm') {
            month = true;
        }
    }
    // An m next to hours or seconds counts minutes; alone it is the month.
    if (month && !time) day = true;
    if (day && time) return DateFormatKind::DateTime;
    if (day) return DateFormatKind::Date;
    if (time) return DateFormatKind::Time;
    return DateFormatKind::None;
}

DateFormatKind builtInFormatKind(int id) {
    if (id >= 14 && id <= 17) return DateFormatKind::Date; // m/d/yy, d-mmm-yy, d-mmm, mmm-yy
    if (id >= 18 && id <= 21) return DateFormatKind::Time; // h:mm AM/PM … h:mm:ss
    if (id == 22) return DateFormatKind::DateTime;         // m/d/yy h:mm
    if (id >= 45 && id <= 47) return DateFormatKind::Time; // mm:ss, [h]:mm:ss, mm:ss.0
    // The Chinese edition's own: yyyy"年"m"月" and the like, h"时"mm"分" and the like.
    if ((id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return DateFormatKind::Date;
    if ((id >= 32 && id <= 35) || id == 55 || id == 56) return DateFormatKind::Time;
    return DateFormatKind::None;
}

bool serialToDateCell(double serial, bool date1904, DateFormatKind kind, Cell& cell) {
    // 2,958,465 is 9999-12-31 in either count of days; no spreadsheet shows a date after it.
    if (kind == DateFormatKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return false;
    // A date alone is the day the number falls in; with a time, whole seconds, rounded, so that a
    // value a hair before midnight is 00:00:00 of the next day.
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = 0;
    if (kind != DateFormatKind::Date) {
        const qint64 total = std::llround(serial * 86400.0);
        days = total / 86400;
        seconds = total % 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (kind == DateFormatKind::Time) {
        cell.kind = Cell::Kind::Time;
        cell.text = time.toString(QStringLiteral("hh:mm:ss"));
        return true;
    }
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else // serial 60 is the 29 February 1900 that never was; later serials count from 30 December 1899
        date = days < 61 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
    if (!date.isValid() || date.year() > 9999) return false;
    if (kind == DateFormatKind::Date) {
        cell.kind = Cell::Kind::Date;
        cell.text = date.toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        cell.kind = Cell::Kind::DateTime;
        cell.text = date.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("hh:mm:ss"));
    }
    return true;
}

QString biffErrorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#ERR%1").arg(code);
    }
}

} // namespace sheet
