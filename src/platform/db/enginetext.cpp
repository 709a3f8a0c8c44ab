/*
 * Turns failures from the embedded SQLite engine and from the database server (through libpq) into
 * sentences for the clerk, each followed by a detail line carrying the engine's own text.
 * sqliteFailure keys on the primary result code, and serverFailure keys on the SQLSTATE and its
 * two-character class. Both fall back to reading the text: connectionSentence reads libpq's
 * English wording, faultSentence picks out an unknown column or table, and speaksChinese lets
 * messages written by the program's own rules pass unchanged. explained joins a sentence to its
 * detail line, tableTitle gives table names in the clerk's terms, and engineSentences gathers
 * every sentence for a language check.
 */
#include "platform/db/enginetext.h"
#include "platform/db/sqltokens.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

namespace {
QString full() {
    return QStringLiteral("磁盘空间已满，本次修改没有保存。请清理磁盘后再保存。");
}
QString readOnly() {
    return QStringLiteral(
        "数据库文件是只读的，本次修改没有保存。请让管理员给数据文件夹和数据库文件加上写入权限后再试。");
}
QString cantOpen() {
    return QStringLiteral(
        "数据库文件不存在，或本程序不能读写它所在的文件夹。请确认文件的位置和文件夹的权限。");
}
QString corrupt() {
    return QStringLiteral("数据库文件已损坏。请不要再修改数据，用最近的备份恢复，或联系技术支持。");
}
QString notADatabase() {
    return QStringLiteral("这个文件不是本系统能识别的数据库（或已严重损坏）。请确认选择的文件是否正确。");
}
QString busy() {
    return QStringLiteral("数据库正被其他用户或程序使用，本次操作没有完成。请稍等片刻再试。");
}
// Another clerk's work held what the statement needed for longer than the program waits: the tables
// the statement names (in the clerk's words) say what was busy.
QString inUse(const QString& statement) {
    // Titles are kept unique, and tableTitle ignores letter case, so FileData and filedata in one
    // statement produce a single title.
    QStringList titles;
    for (const QString& t : sql::tablesNamed(statement))
        if (!titles.contains(tableTitle(t))) titles << tableTitle(t);
    // When the statement yields no table name, the general busy sentence is used instead.
    if (titles.isEmpty()) return busy();
    return QStringLiteral("数据正被其他用户使用（表 %1），本次操作没有完成。请稍后再试。")
        .arg(titles.join(QStringLiteral("、")));
}
QString locked() {
    return QStringLiteral("要修改的数据正被其他操作锁定，本次操作没有完成。请稍等片刻再试。");
}
QString ioError() {
    return QStringLiteral(
        "读写数据库文件时出错，本次操作没有完成。请检查磁盘或网络驱动器是否正常，然后再试。");
}
QString constraint() {
    return QStringLiteral(
        "要保存的数据不符合数据库的规则（例如编号重复或必填的内容为空），没有保存。请检查后再保存。");
}
QString permission() {
    return QStringLiteral("没有访问数据库的权限，本次操作没有完成。请联系管理员检查权限。");
}
QString noMemory() {
    return QStringLiteral("内存不足，本次操作没有完成。请关闭其他程序后再试。");
}
QString refused() {
    return QStringLiteral("数据库服务器没有响应。请确认服务器已经启动、地址和端口正确，然后再试。");
}
QString unknownHost() {
    return QStringLiteral("找不到数据库服务器。请检查连接设置中的服务器地址。");
}
QString loginRefused() {
    return QStringLiteral("数据库服务器拒绝了登录：用户名或密码不正确。请检查后重新登录。");
}
QString lost() {
    return QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成。请确认服务器正在运行，然后再试。");
}
QString timedOut() {
    return QStringLiteral("数据库服务器在规定的时间内没有回应。请检查网络和服务器，稍后再试。");
}
QString noDatabase() {
    return QStringLiteral("数据库服务器上没有这个数据库。请检查连接设置中的数据库名称。");
}
QString cannotConnect() {
    return QStringLiteral("无法连接数据库服务器。请确认服务器正在运行，连接设置和登录信息正确。");
}

QString statementFault() {
    return QStringLiteral("数据库无法执行这条语句，输入的条件或语句可能有误。请检查后再试。");
}
QString unexpected() {
    return QStringLiteral("数据库没有完成这项操作。请再试一次；问题依旧时请联系技术支持。");
}
QString noSuchColumn(const QString& name) {
    return QStringLiteral("没有名为“%1”的字段。请检查输入的条件中的字段名。").arg(name);
}
QString noSuchTable(const QString& name) {
    return QStringLiteral("没有名为“%1”的表。请检查输入的条件中的表名。").arg(name);
}

// The program's own words (a rule written in the database, say) already speak to the clerk: Chinese,
// with no English word outside quotes (an engine's message merely quoting a Chinese name is not).
bool speaksChinese(const QString& text) {
    // Quoted spans in straight double, curly double or single quotes are removed only for the
    // English-word test; the Han test still sees the whole text, so a Chinese rule quoting an
    // English name passes.
    static const QRegularExpression quotedPart(QStringLiteral(R"RE("[^"]*"|“[^”]*”|'[^']*')RE"));
    // A word is three or more Latin letters, so short tokens such as ID do not stop a Chinese text
    // from passing.
    static const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{3,}"));
    // The range runs from CJK symbols and punctuation to the end of the unified ideographs, so
    // full-width punctuation alone satisfies this test.
    static const QRegularExpression han(QStringLiteral("[\\x{3000}-\\x{9fff}]"));
    QString bare = text;
    bare.remove(quotedPart);
    return text.contains(han) && !bare.contains(englishWord);
}

// A statement the engine could not run: a name it does not know is named, as the clerk wrote it.
QString faultSentence(const QString& t) {
    // Matches the embedded engine's form "no such column: x" and the server's form 'column "x"
    // does not exist', each alternative filling its own capture group.
    static const QRegularExpression column(
        QStringLiteral(R"RE(no such column: (\S+)|column "?([^"\s]+)"? does not exist)RE"));
    static const QRegularExpression table(
        QStringLiteral(R"RE(no such table: (\S+)|relation "?([^"\s]+)"? does not exist)RE"));
    auto name = [](const QRegularExpressionMatch& m) {
        // Only the group of the alternative that matched holds text.
        QString n = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // "t.v" names the column v of table t: the clerk wrote the column.
        return n.mid(n.lastIndexOf(QLatin1Char('.')) + 1);
    };
    if (const auto m = column.match(t); m.hasMatch()) return noSuchColumn(name(m));
    // A table name is shown by its title: "no such table: main.FileData" keeps FileData and
    // renders it through tableTitle, whereas a column name is shown as written.
    if (const auto m = table.match(t); m.hasMatch()) return noSuchTable(tableTitle(name(m)));
    // Anything else, a syntax error for instance, gets the general statement sentence.
    return statementFault();
}

QString reconnecting() {
    return QStringLiteral("与数据库服务器的连接已断开，正在重新连接…\n"
                          "本次操作没有完成，窗口中尚未保存的内容仍然保留，请稍后再做一次。");
}
QString stillLost() {
    return QStringLiteral("与数据库服务器的连接仍然断开，重新连接没有成功，本次操作没有完成。"
                          "请确认服务器正在运行，稍后再试；窗口中尚未保存的内容仍然保留。");
}

QString explained(const QString& sentence, const QString& engineText) {
    // libpq's text runs over several lines; the detail stays one line, apart from the sentence.
    const QString detail = engineText.simplified();
    // An engine text that simplifies to nothing adds no detail line, so only the sentence is
    // returned.
    return detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + detailLine(detail);
}

bool says(const QString& text, const char* words) {
    return text.contains(QLatin1String(words), Qt::CaseInsensitive);
}

// libpq's own words for the situations it reports without an SQLSTATE (its messages are English
// unless it was built with translations, so the SQLSTATE is preferred wherever there is one).
QString connectionSentence(const QString& t) {
    // The tests run in order and the first match wins, so a text that mentions both an
    // authentication failure and a failed connection is reported as a refused login.
    if (says(t, "password authentication failed") || says(t, "no password supplied") ||
        says(t, "authentication failed"))
        return loginRefused();
    if (says(t, "does not exist") && says(t, "database")) return noDatabase();
    if (says(t, "timeout expired") || says(t, "timed out")) return timedOut();
    if (says(t, "could not translate host name") || says(t, "Name or service not known"))
        return unknownHost();
    if (says(t, "Connection refused") || says(t, "No such file or directory") || says(t, "could not connect"))
        return refused();
    if (says(t, "server closed the connection") || says(t, "terminating connection") ||
        says(t, "no connection to the server") || says(t, "connection to server was lost") ||
        says(t, "could not receive data") || says(t, "could not send data") || says(t, "SSL SYSCALL"))
        return lost();
    // An empty result tells the caller that no known libpq situation matched.
    return QString();
}
} // namespace

QString detailLine(const QString& engineText) {
    return QStringLiteral("详细信息：") + engineText;
}

QString sqliteFailure(int code, const QString& engineText, const QString& statement) {
    QString sentence;
    // Extended result codes keep their primary code in the low byte, so SQLITE_IOERR_READ, for
    // example, reaches the SQLITE_IOERR case.
    switch (code & 0xff) {
    case SQLITE_FULL:
        sentence = full();
        break;
    case SQLITE_READONLY:
        sentence = readOnly();
        break;
    case SQLITE_CANTOPEN:
        sentence = cantOpen();
        break;
    case SQLITE_CORRUPT:
        sentence = corrupt();
        break;
    case SQLITE_NOTADB:
        sentence = notADatabase();
        break;
    case SQLITE_BUSY:
        // Busy means the wait for another connection ran out, so the sentence names the tables in
        // the failed statement.
        sentence = inUse(statement);
        break;
    case SQLITE_LOCKED:
        sentence = locked();
        break;
    case SQLITE_IOERR:
        sentence = ioError();
        break;
    case SQLITE_CONSTRAINT:
        // A rule of the program's own (RAISE in a trigger) already speaks to the clerk.
        if (code == SQLITE_CONSTRAINT_TRIGGER) return engineText;
        sentence = constraint();
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        sentence = permission();
        break;
    case SQLITE_NOMEM:
        sentence = noMemory();
        break;
    case SQLITE_ERROR:
        // A general error whose text already passes speaksChinese is returned as it stands,
        // without a detail line.
        if (speaksChinese(engineText)) return engineText;
        sentence = faultSentence(engineText);
        break;
    default:
        if (speaksChinese(engineText)) return engineText;
        sentence = unexpected();
    }
    return explained(sentence, engineText);
}

QString serverFailure(const QByteArray& sqlstate, bool connectionLost, const QString& engineText,
                      const QString& statement) {
    QString sentence;
    // The first two characters of an SQLSTATE are its class, for example 23 for integrity rules,
    // 28 for authorization and 08 for the connection.
    const QByteArray cls = sqlstate.left(2);
    // Exact codes are tested before any class they belong to, so 42501 gets the permission
    // sentence rather than the class-42 fallback below.
    if (sqlstate == "53100")
        sentence = full();
    else if (sqlstate == "53200")
        sentence = noMemory();
    else if (cls == "23")
        sentence = constraint();
    else if (sqlstate == "42501")
        sentence = permission();
    else if (sqlstate == "55P03") // lock_not_available: the lock timeout ran out
        sentence = inUse(statement);
    else if (sqlstate == "40P01")
        sentence = locked();
    else if (sqlstate == "57014")
        sentence = timedOut();
    else if (sqlstate == "3D000")
        sentence = noDatabase();
    else if (cls == "28")
        sentence = loginRefused();
    else if (sqlstate == "XX001" || sqlstate == "XX002")
        sentence = corrupt();
    else if (sqlstate == "58030")
        sentence = ioError();
    else if (cls == "08" || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03")
        sentence = lost();
    else if (sqlstate.isEmpty()) {
        // An empty SQLSTATE means libpq made the error itself, so its wording is read first; if
        // that gives nothing, the connectionLost flag still yields the lost sentence.
        sentence = connectionSentence(engineText);
        if (sentence.isEmpty() && connectionLost) sentence = lost();
    }
    // A rule of the program's own (RAISE in a trigger) already speaks to the clerk.
    if (sentence.isEmpty() && (sqlstate == "P0001" || speaksChinese(engineText))) return engineText;
    // Only unmatched codes reach this line: class 42 or 22 text such as 'column "xm" does not
    // exist' becomes the no-such-field sentence for xm, and every other class gets the catch-all
    // sentence.
    if (sentence.isEmpty()) sentence = cls == "42" || cls == "22" ? faultSentence(engineText) : unexpected();
    return explained(sentence, engineText);
}

QString connectFailure(const QString& engineText) {
    const QString sentence = connectionSentence(engineText);
    // A connection attempt has no SQLSTATE, so only libpq's wording can narrow the sentence;
    // otherwise the general cannot-connect sentence is used.
    return explained(sentence.isEmpty() ? cannotConnect() : sentence, engineText);
}

QString connectionLost(const QString& engineText) {
    return explained(reconnecting(), engineText);
}

QString reconnectFailed(const QString& engineText) {
    return explained(stillLost(), engineText);
}

QStringList engineSentences() {
    // inUse is given a statement naming a known table, so the list holds the sentence that carries
    // a table title rather than its busy fallback.
    return {full(),
            readOnly(),
            cantOpen(),
            corrupt(),
            notADatabase(),
            busy(),
            inUse(QStringLiteral("select * from FileData")),
            locked(),
            ioError(),
            constraint(),
            permission(),
            noMemory(),
            refused(),
            unknownHost(),
            loginRefused(),
            lost(),
            timedOut(),
            noDatabase(),
            cannotConnect(),
            reconnecting(),
            stillLost(),
            statementFault(),
            unexpected(),
            noSuchColumn(QStringLiteral("姓名")),
            noSuchTable(QStringLiteral("员工档案"))};
}

QString tableTitle(const QString& table) {
    // The keys are lower case and the lookup lowers the name, so any spelling of a table finds its
    // title.
    static const QHash<QString, QString> titles{
        {QStringLiteral("filedata"), QStringLiteral("员工档案")},
        {QStringLiteral("work"), QStringLiteral("工作经历")},
        {QStringLiteral("society"), QStringLiteral("社会关系")},
        {QStringLiteral("training"), QStringLiteral("培训记录")},
        {QStringLiteral("prize"), QStringLiteral("奖惩管理")},
        {QStringLiteral("test"), QStringLiteral("考评记录")},
        {QStringLiteral("transfer"), QStringLiteral("部门调动")},
        {QStringLiteral("changes"), QStringLiteral("职务变更")},
        {QStringLiteral("addbook"), QStringLiteral("通讯录")},
        {QStringLiteral("info"), QStringLiteral("单位信息")},
        {QStringLiteral("login"), QStringLiteral("用户帐号")},
        {QStringLiteral("count"), QStringLiteral("统计结果")},
        {QStringLiteral("zj"), QStringLiteral("证件")},
        {QStringLiteral("tb1"), QStringLiteral("部门结构")},
        {QStringLiteral("lsbm"), QStringLiteral("部门列表")},
        {QStringLiteral("sfz"), QStringLiteral("地区代码")},
    };
    // A name that is not in the map comes back unchanged, so "Work" yields its title while
    // "Payroll" stays Payroll.
    return titles.value(table.toLower(), table);
}

} // namespace db
