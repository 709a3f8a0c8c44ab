/*
 * Keeps the whole schema as one SQL script and answers questions about it by parsing that text:
 * the table names, one table's statements and one table's columns. The parsers rely on the
 * script's layout: "CREATE TABLE name (", statements ended by semicolons, and each column
 * definition starting with its name. createSchema runs the script, then installRules, then seeds
 * the root node, all in one transaction.
 */
#include "store/schema.h"
#include "platform/db/database.h"

#include <QRegularExpression>

namespace store {

// Kinds: TEXT for text and date text, LONGTEXT for memo text (still text affinity, so "0123"
// stays "0123"), INTEGER, BLOB for pictures (BMP bytes).
static const char* const kSchema = R"SQL(
CREATE TABLE login (
  用户名 TEXT, 密码 TEXT, 用户类型 TEXT);
CREATE INDEX login_用户名 ON login(用户名);

CREATE TABLE FileData (
  员工编号 TEXT, 姓名 TEXT, 隶属部门 TEXT, nodeid TEXT, parentid TEXT, 性别 TEXT, 民族 TEXT, 籍贯 TEXT,
  出生年月 TEXT, 政治面貌 TEXT, 婚姻状况 TEXT, 身份证号 TEXT, 电话 TEXT, 地址 LONGTEXT, 户口 LONGTEXT,
  邮编 TEXT, 电子邮件 TEXT, 学历 TEXT, 专业 TEXT, 毕业院校 LONGTEXT, 行政级别 TEXT, 职称 TEXT, 职务 TEXT,
  电脑水平 TEXT, 外语语种 TEXT, 外语水平 TEXT, 何时工作 TEXT, 工龄 TEXT, 特长 LONGTEXT, 备注说明 LONGTEXT,
  户口性质 TEXT, 照片 BLOB, 职位类别 INTEGER, 在职类别 TEXT, 离职类别 TEXT, 试用类别 TEXT,
  合同签定日期 TEXT, 合同终止日期 TEXT, 入本单位日期 TEXT, 本单位工龄 TEXT, 离职日期 TEXT,
  开始试用日期 TEXT, 终止试用日期 TEXT, 银行名称 TEXT, 银行卡号 TEXT, 工资等级 TEXT, 个人简历 LONGTEXT,
  暂住证号 TEXT, 医保证号 TEXT, 社保号 TEXT, 就业证号 TEXT, 血型 TEXT, 身高 TEXT, 体重 TEXT, 视力 TEXT,
  驾照 TEXT, 护照 TEXT);
CREATE INDEX FileData_员工编号 ON FileData(员工编号);
CREATE INDEX FileData_nodeid ON FileData(nodeid);
CREATE INDEX FileData_隶属部门 ON FileData(隶属部门);

CREATE TABLE Info (
  单位名称 TEXT, 法人代表 TEXT, 电话 TEXT, 传真 TEXT, 地址 TEXT, 邮编 TEXT);

CREATE TABLE AddBook (
  姓 TEXT, 名 TEXT, 姓名 TEXT, 昵称 TEXT, EMail TEXT, 员工编号 TEXT, 声母查询 TEXT, 类别 TEXT,
  手机 TEXT, 传呼机 TEXT, 性别 TEXT, QQ TEXT, ICQ TEXT, MSN TEXT, 爱好 LONGTEXT, 个人主页 TEXT, 生日 TEXT,
  国家 TEXT, 省 TEXT, 电话1 TEXT, 电话2 TEXT, 城市 TEXT, 传真 TEXT, 邮政编码 TEXT, 街道地址 TEXT,
  公司 TEXT, 职位 TEXT, 国家1 TEXT, 部门 TEXT, 省1 TEXT, 电话3 TEXT, 城市1 TEXT, 电话4 TEXT,
  邮政编码1 TEXT, 传真1 TEXT, 地址 TEXT, 主页 TEXT,
  备注 LONGTEXT);
CREATE INDEX AddBook_员工编号 ON AddBook(员工编号);

CREATE TABLE Work (
  员工编号 TEXT, 开始时间 TEXT, 结束时间 TEXT, 工作单位 LONGTEXT, 担任职务 TEXT, 所在部门 TEXT, 级别 TEXT,
  附加说明 LONGTEXT);
CREATE INDEX Work_员工编号 ON Work(员工编号);

CREATE TABLE Society (
  员工编号 TEXT, 成员姓名 TEXT, 与本人关系 TEXT, 工作单位 LONGTEXT, 担任职务 TEXT, 所在部门 TEXT,
  联系电话 TEXT, 政治面貌 TEXT, 附加说明 LONGTEXT);
CREATE INDEX Society_员工编号 ON Society(员工编号);

CREATE TABLE Training (
  员工编号 TEXT, 主题 TEXT, 开始日期 TEXT, 结束日期 TEXT, 培训内容 LONGTEXT, 培训费用 TEXT, 培训教师 TEXT,
  培训说明 LONGTEXT);
CREATE INDEX Training_员工编号 ON Training(员工编号);

CREATE TABLE Prize (
  员工编号 TEXT, 员工姓名 TEXT, 类别 TEXT, 状态 TEXT, 性别 TEXT, 隶属部门 TEXT, 名称 TEXT, 内容 LONGTEXT,
  原由 LONGTEXT, 批准部门 TEXT, 批准人 TEXT, 批准日期 TEXT, 生效日期 TEXT, 撤消日期 TEXT, 撤消原由 TEXT,
  备注 LONGTEXT);
CREATE INDEX Prize_员工编号 ON Prize(员工编号);

CREATE TABLE Test (
  员工编号 TEXT, 被考评员工 TEXT, 考评主题 TEXT, 考评内容 LONGTEXT, 考评结果 TEXT, 考评人 TEXT, 考评时间 TEXT,
  附加说明 LONGTEXT);
CREATE INDEX Test_员工编号 ON Test(员工编号);

CREATE TABLE Transfer (
  员工编号 TEXT, 原部门 TEXT, 新部门 TEXT, 调动原因 TEXT, 经办人 TEXT, 生效日期 TEXT, 备注说明 LONGTEXT);
CREATE INDEX Transfer_员工编号 ON Transfer(员工编号);

CREATE TABLE changes (
  员工编号 TEXT, 调动类型 TEXT, 原职务 TEXT, 新职务 TEXT, 调动时间 TEXT, 经办人 TEXT, 调动原因 TEXT,
  备注说明 LONGTEXT);
CREATE INDEX changes_员工编号 ON changes(员工编号);

CREATE TABLE Count (
  隶属部门 TEXT, 项目 TEXT, 男 INTEGER, 女 INTEGER, 合计 INTEGER);

CREATE TABLE SFZ (
  BM TEXT, DQ TEXT);
CREATE INDEX SFZ_BM ON SFZ(BM);

CREATE TABLE ZJ (
  员工编号 TEXT, 姓名 TEXT, 性别 TEXT, 身份证号 TEXT, 身份证 BLOB, 暂住证 BLOB, 社保证 BLOB, 医保证 BLOB,
  就业证 BLOB, 暂住证有效时间 TEXT, 审检证有效时间 TEXT);
CREATE INDEX ZJ_员工编号 ON ZJ(员工编号);

CREATE TABLE LSBM (
  BM TEXT, MC TEXT);

CREATE TABLE tb1 (
  nodeid TEXT, nodename TEXT, parentid TEXT, layer TEXT, icoindex INTEGER);
CREATE INDEX tb1_nodeid ON tb1(nodeid);
CREATE INDEX tb1_parentid ON tb1(parentid);
CREATE INDEX tb1_layer ON tb1(layer);
)SQL";

QString schemaSql() {
    return QString::fromUtf8(kSchema);
}

QStringList permanentTables() {
    QStringList out;
    // Captures the word between CREATE TABLE and " ("; for "CREATE TABLE Info (" that is Info.
    // Index statements never match, so only tables are listed, in script order.
    static const QRegularExpression re(QStringLiteral(R"(CREATE TABLE (\S+) \()"));
    auto it = re.globalMatch(schemaSql());
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// Splits the script on semicolons and keeps each statement whose owner matches the name, ignoring
// case, with its semicolon put back. For AddBook that gives its CREATE TABLE and the index
// AddBook_员工编号, joined by a newline.
QString schemaSqlFor(const QString& table) {
    QStringList out;
    static const QRegularExpression re(
        QStringLiteral(R"(^CREATE (?:TABLE (\S+) \(|INDEX \S+ ON ([^(]+)\())"));
    for (const QString& statement : schemaSql().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto m = re.match(statement.trimmed());
        if (!m.hasMatch()) continue;
        // For an index statement group 1 is empty and group 2 is the text before "(", so "ON
        // Work(员工编号)" gives Work.
        const QString owner = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (owner.compare(table, Qt::CaseInsensitive) == 0) out << statement.trimmed() + QLatin1Char(';');
    }
    return out.join(QLatin1Char('\n'));
}

QStringList catalogueColumns(const QString& table) {
    // [^;]* takes everything from the first "(" up to the ");" that ends the statement, line
    // breaks included.
    static const QRegularExpression re(QStringLiteral(R"(CREATE TABLE (\S+) \(([^;]*)\);)"));
    auto it = re.globalMatch(schemaSql());
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).compare(table, Qt::CaseInsensitive) != 0) continue;
        QStringList cols;
        // The first word of each definition is the column, so "员工编号 TEXT" gives 员工编号. Splitting on
        // commas holds only while no column type has a comma inside it.
        for (const QString& def : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            cols << def.trimmed().section(QLatin1Char(' '), 0, 0);
        return cols;
    }
    return {};
}

void installRules(db::Database& db) {
    // Only a number that changes is checked, so rows of an older file that already share one can
    // still be edited and put right.
    if (db.engine() == db::Engine::Server) {
        // Replaced in place, never dropped first: dropping wants the table to itself and would wait
        // for every other clerk still reading employees.
        QString message = numberTakenText();
        // Quotes are doubled because the message is pasted inside a quoted SQL string in the
        // function body.
        message.replace(QLatin1Char('\''), QLatin1String("''"));
        // IS DISTINCT FROM treats NULL as a value, so giving a number to a row that had none
        // counts as a change. The rowid test keeps the row itself out of the search.
        db.connection().execScript(
            QStringLiteral(
                "CREATE OR REPLACE FUNCTION filedata_number_check() RETURNS trigger LANGUAGE plpgsql AS $$\n"
                "BEGIN\n"
                "  IF coalesce(NEW.\"员工编号\", '') <> '' AND (TG_OP = 'INSERT' OR NEW.\"员工编号\" IS "
                "DISTINCT FROM "
                "OLD.\"员工编号\") AND EXISTS (SELECT 1 FROM \"FileData\" f WHERE f.\"员工编号\" = "
                "NEW.\"员工编号\" "
                "AND f.\"rowid\" <> NEW.\"rowid\") THEN\n"
                "    RAISE EXCEPTION USING MESSAGE = '%1';\n"
                "  END IF;\n"
                "  RETURN NEW;\n"
                "END $$;\n"
                "CREATE OR REPLACE TRIGGER filedata_number BEFORE INSERT OR UPDATE OF 员工编号 ON FileData "
                "FOR EACH ROW EXECUTE FUNCTION filedata_number_check();")
                .arg(message));
        return;
    }
    // RAISE(ABORT) stops the statement, undoes its changes and fails it with this text.
    const QString raise = QStringLiteral("SELECT RAISE(ABORT, '%1');").arg(numberTakenText());
    // IF NOT EXISTS lets this run again on a database that already has the triggers. The insert
    // trigger needs no rowid test because the new row is not yet in the table. The update trigger
    // leaves out the row itself through OLD.rowid.
    db.connection().execScript(
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS FileData_number_insert BEFORE INSERT ON FileData "
            "WHEN ifnull(NEW.员工编号, '') <> '' AND EXISTS "
            "(SELECT 1 FROM FileData WHERE 员工编号 = NEW.员工编号) BEGIN %1 END;"
            "CREATE TRIGGER IF NOT EXISTS FileData_number_update BEFORE UPDATE OF 员工编号 ON FileData "
            "WHEN ifnull(NEW.员工编号, '') <> '' AND NEW.员工编号 IS NOT OLD.员工编号 AND EXISTS "
            "(SELECT 1 FROM FileData WHERE 员工编号 = NEW.员工编号 AND rowid <> OLD.rowid) "
            "BEGIN %1 END;")
            .arg(raise));
}

void createSchema(db::Database& db) {
    // Every step runs inside this transaction, so a failure before the commit leaves nothing
    // committed.
    db::Transaction tx(db);
    db.connection().execScript(schemaSql());
    installRules(db);
    // The root node of the tree is nodeid 000 with parentid -1 and layer 0. Its name is bound as a
    // parameter, not written into the SQL.
    db.exec(QStringLiteral("INSERT INTO tb1 (nodeid, nodename, parentid, layer, icoindex) "
                           "VALUES ('000', :name, '-1', '0', 0)"),
            {{QStringLiteral("name"), QStringLiteral("公司")}});
    tx.commit();
}

} // namespace store
