/*
 * Turns one section of an INI file into a libpq connection string. The section must exist and hold
 * no password. Each non-empty key is renamed to libpq's keyword and quoted, and a fixed
 * application name and a ten-second connect timeout are added at the end.
 */
#include "data/server.h"
#include "platform/db/sqlerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace data {

namespace {
// A value as libpq reads it: in single quotes, with quotes and backslashes escaped.
QString conninfoValue(const QString& v) {
    QString out = v;
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again; O'Brien becomes 'O\'Brien'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}
} // namespace

QString serverFromIni(const QString& iniFile, const QString& name) {
    const QString shown = QDir::toNativeSeparators(iniFile);
    if (!QFileInfo::exists(iniFile))
        throw db::SqlError(QStringLiteral("没有找到数据库服务器的设置文件 %1").arg(shown));
    QSettings ini(iniFile, QSettings::IniFormat);
    if (!ini.childGroups().contains(name))
        throw db::SqlError(QStringLiteral("设置文件 %1 中没有服务器“%2”").arg(shown, name));
    ini.beginGroup(name);
    if (ini.contains(QStringLiteral("password")))
        throw db::SqlError(QStringLiteral("设置文件 %1 的“%2”中写有密码：密码不能明文保存，请删去它，"
                                          "改用 ~/.pgpass 或服务文件")
                               .arg(shown, name));
    const struct {
        const char* key;
        const char* libpq;
    } keys[] = {
        {"host", "host"}, {"port", "port"}, {"database", "dbname"}, {"user", "user"}, {"service", "service"}};
    QStringList parts;
    // Missing or blank keys are left out; with only host localhost and database hr set, the result
    // is host='localhost' dbname='hr' application_name='hr' connect_timeout=10.
    for (const auto& k : keys) {
        const QString value = ini.value(QLatin1String(k.key)).toString().trimmed();
        if (!value.isEmpty()) parts << QLatin1String(k.libpq) + QLatin1Char('=') + conninfoValue(value);
    }
    parts << QStringLiteral("application_name='hr'") << QStringLiteral("connect_timeout=10");
    return parts.join(QLatin1Char(' '));
}

} // namespace data
