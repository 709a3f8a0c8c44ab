#include "platform/db/pgdialect.h"
#include "platform/db/sqltokens.h"

namespace db::pg {

using sql::Kind;
using sql::Token;

namespace {

QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Column kinds: the program's type names, the server's types; empty for any other word. The memo
// kind is a domain over text, so that the catalogue still tells memo from text.
QString serverType(const QString& word) {
    static const QHash<QString, QString> types{{QStringLiteral("longtext"), QStringLiteral("longtext")},
                                               {QStringLiteral("memo"), QStringLiteral("longtext")},
                                               {QStringLiteral("blob"), QStringLiteral("bytea")},
                                               {QStringLiteral("image"), QStringLiteral("bytea")},
                                               {QStringLiteral("real"), QStringLiteral("double precision")},
                                               {QStringLiteral("float"), QStringLiteral("double precision")},
                                               {QStringLiteral("double"), QStringLiteral("double precision")},
                                               {QStringLiteral("integer"), QStringLiteral("bigint")},
                                               {QStringLiteral("int"), QStringLiteral("bigint")},
                                               {QStringLiteral("num"), QStringLiteral("numeric")},
                                               {QStringLiteral("numeric"), QStringLiteral("numeric")},
                                               {QStringLiteral("text"), QString()},
                                               {QStringLiteral("bigint"), QString()}};
    const auto it = types.constFind(word.toLower());
    return it == types.constEnd() ? QString() : it->isEmpty() ? word : *it;
}

// Words after which a name followed by '(' is a table's, not a function's.
bool tablePlace(const Token* before) {
    return before && (before->is("into") || before->is("table") || before->is("on") || before->is("from") ||
                      before->is("join") || before->is("update") || before->is("exists"));
}

// One statement: the tokens up to the first semicolon outside parentheses; `more` when anything
// but blanks follows it.
std::vector<Token> firstStatement(const QString& sql, bool& more) {
    std::vector<Token> tokens = sql::tokenize(sql);
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        depth += tokens[i].isPunct("(") - tokens[i].isPunct(")");
        if (depth > 0 || !tokens[i].isPunct(";")) continue;
        for (size_t k = i + 1; k < tokens.size(); ++k)
            more = more || !(tokens[k].blank() || tokens[k].isPunct(";"));
        tokens.resize(i);
        break;
    }
    return tokens;
}

} // namespace

QStringList splitScript(const QString& sql) {
    QStringList out;
    QString current;
    bool onlyBlank = true;
    int depth = 0;
    for (const Token& t : sql::tokenize(sql)) {
        depth += t.isPunct("(") - t.isPunct(")");
        if (depth <= 0 && t.isPunct(";")) {
            if (!onlyBlank) out << current;
            current.clear();
            onlyBlank = true;
            continue;
        }
        current += t.text;
        onlyBlank = onlyBlank && t.blank();
    }
    if (!onlyBlank) out << current;
    return out;
}

Translation translate(const QString& sql, const QHash<QString, QString>& names) {
    Translation tr;
    std::vector<Token> tokens = firstStatement(sql, tr.more);
    std::vector<const Token*> real; // the tokens that are not blanks
    for (const Token& t : tokens)
        if (!t.blank()) real.push_back(&t);
    if (real.empty() || real[0]->is("pragma")) {
        tr.empty = true;
        return tr;
    }
    const Token& first = *real[0];
    const Token* main = &first; // WITH …: the statement after the common tables decides
    for (size_t k = 1, level = 0; first.is("with") && k < real.size(); ++k) {
        level += real[k]->isPunct("(") - real[k]->isPunct(")");
        if (level == 0 && (real[k]->is("select") || real[k]->is("insert") || real[k]->is("update") ||
                           real[k]->is("delete") || real[k]->is("values"))) {
            main = real[k];
            break;
        }
    }
    tr.rows = main->is("select") || main->is("values");
    tr.insert = main->is("insert");
    tr.control = first.is("begin") || first.is("commit") || first.is("end") || first.is("rollback") ||
                 first.is("savepoint") || first.is("release") || first.is("start");
    tr.catalogue = first.is("create") || first.is("drop") || first.is("alter");
    // CREATE TABLE t (…): the table's and the columns' names as written, the server's kinds, the row key.
    int tableNameAt = -1, columnsDepth = -1, depth = 0;
    for (size_t k = 2; k < real.size() && tr.catalogue && real[1]->is("table") && tableNameAt < 0; ++k)
        if (!real[k]->is("if") && !real[k]->is("not") && !real[k]->is("exists")) tableNameAt = int(k);
    const bool createTable =
        tableNameAt > 0 && size_t(tableNameAt) + 1 < real.size() && real[tableNameAt + 1]->isPunct("(");
    bool columnStart = false, typeNext = false;
    const Token* before = nullptr; // the last token that was not a blank
    QHash<QString, int> numbers;   // a named parameter keeps its number
    QString out;
    for (size_t k = 0, r = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.blank()) {
            out += t.kind == Kind::Space ? t.text : QStringLiteral(" ");
            continue;
        }
        const Token* after = ++r < real.size() ? real[r] : nullptr;
        QString piece = t.text;
        const bool inColumns = columnsDepth > 0 && depth == columnsDepth;
        if (t.text.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0 && k + 1 < tokens.size() &&
            tokens[k + 1].kind == Kind::String) { // x'424d': bytes written out in hex
            piece = QStringLiteral("'\\x") + tokens[++k].text.mid(1) + QStringLiteral("::bytea");
            ++r;
        } else if (t.kind == Kind::Param) {
            const QString mark = t.text.size() == 1 ? QString() : t.text;
            int number = int(tr.parameters.size()) + 1;
            if (t.text[0] != QLatin1Char(':') && t.text.size() > 1)
                number = t.text.mid(1).toInt();
            else if (numbers.contains(mark))
                number = numbers.value(mark);
            if (number < 1 || number > 32766) number = 0; // the server refuses it with its own message
            while (number > 0 && tr.parameters.size() < number)
                tr.parameters << QString();
            if (number > 0) tr.parameters[number - 1] = mark;
            if (number > 0 && !mark.isEmpty()) numbers.insert(mark, number);
            piece = number > 0 ? QLatin1Char('$') + QString::number(number) : t.text;
        } else if (t.isPunct("(")) {
            columnStart = ++depth == 1 && createTable && columnsDepth < 0;
            if (columnStart) columnsDepth = 1;
        } else if (t.isPunct(")")) {
            // The row key goes last, so that an INSERT without a column list fills the table's own columns.
            if (inColumns)
                piece = QStringLiteral(", \"%1\" bigserial PRIMARY KEY)").arg(QLatin1String(kRowKey));
            if (inColumns) columnsDepth = 0;
            --depth;
        } else if (t.isPunct(",") && inColumns) {
            columnStart = true;
            typeNext = false;
        } else if (t.isPunct("*")) {
            tr.star = tr.star || (before && (before->is("select") || before->is("distinct") ||
                                             before->isPunct(",") || before->isPunct(".")));
        } else if (t.kind == Kind::Word || t.kind == Kind::Quoted) {
            const QString known = names.value(t.name().toLower());
            const QString type = t.kind == Kind::Word ? serverType(t.text) : QString();
            const bool constraint = t.is("primary") || t.is("unique") || t.is("constraint") || t.is("check");
            if (createTable && int(r) - 1 == tableNameAt) {
                piece = quoted(t.name());
            } else if (inColumns && columnStart && !constraint) {
                piece = quoted(t.name()); // a new column: its name as written
                typeNext = true;
            } else if (inColumns && typeNext && !type.isEmpty()) {
                piece = type;
            } else if (!type.isEmpty() && before && before->is("as") && after && after->isPunct(")")) {
                piece = type; // CAST(x AS INTEGER)
            } else if (t.kind == Kind::Quoted) {
                piece = quoted(known.isEmpty() ? t.name() : known);
            } else if (!known.isEmpty() && known != known.toLower() &&
                       !(after && after->isPunct("(") && !tablePlace(before))) {
                piece = quoted(known); // made with capitals: the server keeps them only in quotes
            } else if (before && before->is("as") && t.text != t.text.toLower() && !t.is("select") &&
                       !t.is("with")) {
                piece = quoted(t.text); // a name given in the statement keeps its letter case
            }
            if (inColumns && !(columnStart && !constraint)) typeNext = false;
            if (inColumns) columnStart = false;
        }
        out += piece;
        before = &t;
    }
    if (tr.insert) out += QStringLiteral(" RETURNING ") + quoted(QLatin1String(kRowKey));
    tr.sql = out.trimmed();
    return tr;
}

} // namespace db::pg
