#include "platform/db/pgdialect.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace db::pg {

namespace {

enum class Kind { Space, Comment, Word, Quoted, String, Number, Param, Punct, End };

struct Token {
    Kind kind;
    QString text; // as written; for Quoted the name inside the quotes, for Param the name without ':'
};

bool wordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7F; }
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7F; }
bool space(QChar c) { return c.isSpace(); }

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (space(c)) {
            while (i < n && space(s[i]))
                ++i;
            out.push_back({Kind::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            out.push_back({Kind::Comment, s.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out.push_back({Kind::Comment, s.mid(start, i - start)});
        } else if (c == QLatin1Char('$') && i + 1 < n && s[i + 1] == QLatin1Char('$')) {
            // a function body: kept as it stands
            const int end = s.indexOf(QLatin1String("$$"), i + 2);
            i = end < 0 ? n : end + 2;
            out.push_back({Kind::String, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Kind::String, s.mid(start, i - start)});
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString name;
            ++i;
            while (i < n) {
                if (s[i] == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && s[i + 1] == close) {
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += s[i++];
            }
            out.push_back({Kind::Quoted, name});
        } else if (c == QLatin1Char(':') && i + 1 < n && wordStart(s[i + 1])) {
            ++i;
            while (i < n && wordChar(s[i]))
                ++i;
            out.push_back({Kind::Param, s.mid(start + 1, i - start - 1)});
        } else if (c == QLatin1Char('?')) {
            // '?' takes the next number; '?3' names its own (text: the digits)
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            out.push_back({Kind::Param, s.mid(start + 1, i - start - 1)});
        } else if (wordStart(c)) {
            while (i < n && wordChar(s[i]))
                ++i;
            out.push_back({Kind::Word, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('.')))
                ++i;
            out.push_back({Kind::Number, s.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Kind::Punct, QString(c)});
        }
    }
    return out;
}

QString quoted(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

bool is(const Token& t, const char* word) {
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token& t, char c) { return t.kind == Kind::Punct && t.text == QLatin1Char(c); }
bool blank(const Token& t) { return t.kind == Kind::Space || t.kind == Kind::Comment; }

// Column kinds of a new table: the program's type names, the server's types. The memo kind is a
// domain over text, so that the catalogue still tells memo from text.
QString serverType(const QString& word) {
    const QString t = word.toUpper();
    if (t == QLatin1String("LONGTEXT") || t == QLatin1String("MEMO")) return QStringLiteral("longtext");
    if (t == QLatin1String("BLOB") || t == QLatin1String("IMAGE")) return QStringLiteral("bytea");
    if (t == QLatin1String("REAL") || t == QLatin1String("FLOAT") || t == QLatin1String("DOUBLE"))
        return QStringLiteral("double precision");
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT")) return QStringLiteral("bigint");
    if (t == QLatin1String("NUM") || t == QLatin1String("NUMERIC")) return QStringLiteral("numeric");
    return word;
}

bool isTypeName(const Token& t) {
    static const QSet<QString> types = {QStringLiteral("integer"), QStringLiteral("int"),    QStringLiteral("bigint"),
                                        QStringLiteral("text"),    QStringLiteral("real"),   QStringLiteral("float"),
                                        QStringLiteral("double"),  QStringLiteral("numeric"), QStringLiteral("blob")};
    return types.contains(t.text.toLower());
}

// Words after which a parenthesised SELECT in a FROM clause has no name of its own.
bool endsFromItem(const Token& t) {
    static const QSet<QString> words = {
        QStringLiteral("where"), QStringLiteral("group"),  QStringLiteral("order"),  QStringLiteral("limit"),
        QStringLiteral("union"), QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("join"),
        QStringLiteral("left"),  QStringLiteral("right"),  QStringLiteral("inner"),  QStringLiteral("full"),
        QStringLiteral("cross"), QStringLiteral("natural"), QStringLiteral("on"),    QStringLiteral("having"),
        QStringLiteral("offset"), QStringLiteral("window")};
    if (t.kind == Kind::Word) return words.contains(t.text.toLower());
    return t.kind != Kind::Quoted;
}

// Words that end an ORDER BY list at the level it was written on.
bool endsOrderBy(const Token& t) {
    static const QSet<QString> words = {QStringLiteral("limit"),  QStringLiteral("offset"),
                                        QStringLiteral("union"),  QStringLiteral("except"),
                                        QStringLiteral("intersect"), QStringLiteral("for"),
                                        QStringLiteral("rows"),   QStringLiteral("range"),
                                        QStringLiteral("groups"), QStringLiteral("fetch")};
    return t.kind == Kind::Word && words.contains(t.text.toLower());
}

// One ORDER BY list being read: the parenthesis level it stands on, and what its current term
// says about direction and nulls.
struct OrderBy {
    explicit OrderBy(int d) : depth(d) {}
    int depth = 0;
    bool descending = false;
    bool nullsGiven = false;
    bool empty = true; // no term read yet
    QString term;      // the term's words, lower case, without quotes
};

// The kit's own row key is never null: its order needs no NULLS clause, and without one the server
// can read it in index order instead of sorting every row before the first one comes.
bool isRowKey(const QString& term) {
    static const QRegularExpression key(QStringLiteral("^([^.()]+\\.)?rowid$"));
    return key.match(term).hasMatch();
}

} // namespace

QStringList splitScript(const QString& sql) {
    QStringList out;
    QString current;
    int depth = 0;
    for (const Token& t : tokenize(sql)) {
        if (isPunct(t, '(')) ++depth;
        if (isPunct(t, ')')) --depth;
        if (depth <= 0 && isPunct(t, ';')) {
            if (!current.trimmed().isEmpty()) out << current;
            current.clear();
            continue;
        }
        switch (t.kind) {
        case Kind::Quoted: current += quoted(t.text); break;
        case Kind::Param:
            current += t.text.isEmpty() || t.text[0].isDigit() ? QLatin1Char('?') + t.text : QLatin1Char(':') + t.text;
            break;
        default: current += t.text;
        }
    }
    bool onlyBlank = true;
    for (const Token& t : tokenize(current))
        if (!blank(t)) onlyBlank = false;
    if (!onlyBlank) out << current;
    return out;
}

Translation translate(const QString& sql, const QHash<QString, QString>& names) {
    Translation tr;
    std::vector<Token> tokens = tokenize(sql);
    // One statement: up to the first semicolon outside parentheses; after it only blanks may follow.
    {
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (isPunct(tokens[i], '(')) ++depth;
            else if (isPunct(tokens[i], ')')) --depth;
            else if (depth <= 0 && isPunct(tokens[i], ';')) {
                for (size_t k = i + 1; k < tokens.size(); ++k)
                    if (!blank(tokens[k]) && !isPunct(tokens[k], ';')) tr.more = true;
                tokens.resize(i);
                break;
            }
        }
    }
    std::vector<size_t> real; // indexes of tokens that are not blanks
    for (size_t i = 0; i < tokens.size(); ++i)
        if (!blank(tokens[i])) real.push_back(i);
    if (real.empty() || is(tokens[real[0]], "pragma")) {
        tr.empty = true;
        return tr;
    }
    const Token& first = tokens[real[0]];
    // WITH ...: the statement after the common tables decides (WITH ... INSERT gives no rows).
    const Token* main = &first;
    if (is(first, "with")) {
        int level = 0;
        for (size_t k = 1; k < real.size(); ++k) {
            const Token& t = tokens[real[k]];
            if (isPunct(t, '(')) ++level;
            else if (isPunct(t, ')')) --level;
            else if (level == 0 && (is(t, "select") || is(t, "insert") || is(t, "update") || is(t, "delete") ||
                                    is(t, "values"))) {
                main = &t;
                break;
            }
        }
    }
    tr.rows = is(*main, "select") || is(*main, "values");
    tr.insert = is(*main, "insert");
    tr.control = is(first, "begin") || is(first, "commit") || is(first, "end") || is(first, "rollback") ||
                 is(first, "savepoint") || is(first, "release") || is(first, "start");
    tr.catalogue = is(first, "create") || is(first, "drop") || is(first, "alter");
    const bool createTable = is(first, "create") && real.size() > 1 && is(tokens[real[1]], "table");

    auto nextReal = [&](size_t i) -> const Token* {
        for (size_t k = i + 1; k < tokens.size(); ++k)
            if (!blank(tokens[k])) return &tokens[k];
        return nullptr;
    };
    auto prevReal = [&](size_t i) -> const Token* {
        for (size_t k = i; k-- > 0;)
            if (!blank(tokens[k])) return &tokens[k];
        return nullptr;
    };

    // Output pieces, one per token, so that an expression can be wrapped once it is complete.
    std::vector<QString> out;
    out.reserve(tokens.size() + 4);
    QHash<QString, int> paramNumbers;
    int depth = 0;
    // Parentheses opened right after FROM or JOIN around a SELECT: closing them needs a name.
    std::vector<int> subqueryDepths;
    int subqueries = 0;
    // CREATE TABLE: the name and each column's name are new, written as the statement writes them.
    bool inTableName = createTable;
    bool columnStart = false;
    int createDepth = -1;
    bool typeNext = false;
    // ORDER BY lists open at the moment, innermost last. The embedded engine puts nulls first in
    // an ascending order and last in a descending one; the server does the opposite unless told,
    // so every term gets its NULLS FIRST / LAST written out.
    std::vector<OrderBy> orders;
    auto endTerm = [&] {
        OrderBy& o = orders.back();
        if (!o.empty && !o.nullsGiven && !isRowKey(o.term)) {
            size_t k = out.size();
            while (k > 0 && out[k - 1].trimmed().isEmpty())
                --k;
            out.insert(out.begin() + long(k), o.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
        }
        o = OrderBy{o.depth};
    };

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (!orders.empty() && orders.back().depth == depth && !blank(t)) {
            // A term ends with a comma, a word that ends the list, or the parenthesis around it.
            if (isPunct(t, ',')) {
                endTerm();
            } else if (endsOrderBy(t) || isPunct(t, ')') || isPunct(t, ';')) {
                endTerm();
                orders.pop_back();
            } else if (is(t, "asc")) {
                orders.back().descending = false;
            } else if (is(t, "desc")) {
                orders.back().descending = true;
            } else if (is(t, "nulls")) {
                orders.back().nullsGiven = true;
            } else {
                orders.back().empty = false;
                QString word = t.text.toLower();
                word.remove(QLatin1Char('"'));
                orders.back().term += word;
            }
        }
        if (is(t, "by") && !out.empty()) {
            const Token* before = prevReal(i);
            if (before && is(*before, "order")) orders.push_back(OrderBy{depth});
        }
        switch (t.kind) {
        case Kind::Space:
        case Kind::Comment: out.push_back(t.kind == Kind::Space ? t.text : QStringLiteral(" ")); break;
        case Kind::String: {
            const Token* before = prevReal(i);
            // x'424d': bytes written out in hex
            if (before && !out.empty() && before == &tokens[i - 1] && before->kind == Kind::Word &&
                before->text.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0) {
                out.back() = QString();
                out.push_back(QStringLiteral("'\\x") + t.text.mid(1, t.text.size() - 2) + QStringLiteral("'::bytea"));
            } else {
                out.push_back(t.text);
            }
            break;
        }
        case Kind::Number: out.push_back(t.text); break;
        case Kind::Param: {
            int number;
            if (t.text.isEmpty()) {
                tr.parameters << QString();
                number = int(tr.parameters.size());
            } else if (t.text[0].isDigit()) {
                number = t.text.toInt();
                if (number < 1 || number > 32766) {
                    out.push_back(QLatin1Char('?') + t.text); // the server refuses it with its own message
                    break;
                }
                while (tr.parameters.size() < number) tr.parameters << QString();
                tr.parameters[number - 1] = QLatin1Char('?') + t.text;
            } else {
                const QString key = t.text;
                auto it = paramNumbers.constFind(key);
                if (it == paramNumbers.constEnd()) {
                    tr.parameters << QLatin1Char(':') + key;
                    it = paramNumbers.insert(key, int(tr.parameters.size()));
                }
                number = *it;
            }
            out.push_back(QLatin1Char('$') + QString::number(number));
            break;
        }
        case Kind::Punct: {
            if (t.text == QLatin1String("(")) {
                ++depth;
                const Token* before = prevReal(i);
                const Token* after = nextReal(i);
                if (before && (is(*before, "from") || is(*before, "join")) && after &&
                    (is(*after, "select") || is(*after, "with")))
                    subqueryDepths.push_back(depth);
                if (createTable && createDepth < 0 && !inTableName) {
                    createDepth = depth;
                    columnStart = true;
                    out.push_back(QStringLiteral("("));
                    break;
                }
            } else if (t.text == QLatin1String(")")) {
                if (!subqueryDepths.empty() && subqueryDepths.back() == depth) {
                    subqueryDepths.pop_back();
                    const Token* after = nextReal(i);
                    if (!after || is(*after, "as") == false) {
                        if (!after || endsFromItem(*after)) {
                            out.push_back(QStringLiteral(") AS hr_sub%1").arg(++subqueries));
                            --depth;
                            break;
                        }
                    }
                }
                if (depth == createDepth) {
                    // The row key goes last, so that an INSERT without a column list fills the
                    // table's own columns.
                    out.push_back(QStringLiteral(", ") + quoted(QLatin1String(kRowKey)) +
                                  QStringLiteral(" bigserial PRIMARY KEY"));
                    createDepth = -2;
                }
                --depth;
            } else if (t.text == QLatin1String(",") && depth == createDepth) {
                columnStart = true;
                typeNext = false;
            } else if (t.text == QLatin1String("*")) {
                const Token* before = prevReal(i);
                if (before && (is(*before, "select") || is(*before, "distinct") || isPunct(*before, ',') ||
                               isPunct(*before, '.')))
                    tr.star = true;
            }
            out.push_back(t.text);
            break;
        }
        case Kind::Quoted:
        case Kind::Word: {
            const bool word = t.kind == Kind::Word;
            if (createTable && inTableName) {
                if (word && (is(t, "table") || is(t, "if") || is(t, "not") || is(t, "exists") || is(t, "create") ||
                             is(t, "temp") || is(t, "temporary"))) {
                    out.push_back(t.text);
                } else {
                    out.push_back(quoted(t.text));
                    inTableName = false;
                }
                break;
            }
            if (createTable && depth == createDepth) {
                if (columnStart && !(word && (is(t, "primary") || is(t, "unique") || is(t, "constraint") ||
                                              is(t, "foreign") || is(t, "check")))) {
                    out.push_back(quoted(t.text));
                    columnStart = false;
                    typeNext = true;
                    break;
                }
                columnStart = false;
                if (typeNext && word) {
                    out.push_back(serverType(t.text));
                    typeNext = false;
                    break;
                }
                typeNext = false;
            }
            const Token* after = nextReal(i);
            const Token* before = prevReal(i);
            // A name before '(' is a function's, unless a table's place is there (INSERT INTO t (...)).
            const bool tablePlace = before && (is(*before, "into") || is(*before, "table") || is(*before, "on") ||
                                               is(*before, "from") || is(*before, "join") || is(*before, "update") ||
                                               is(*before, "exists"));
            const bool call = word && after && isPunct(*after, '(') && !tablePlace;
            if (word && call && t.text.compare(QLatin1String("ifnull"), Qt::CaseInsensitive) == 0) {
                out.push_back(QStringLiteral("coalesce"));
                break;
            }
            // char(13, 10): text of code points; the server's char is a type, its helper hr_char
            if (word && call && is(t, "char") && !(before && is(*before, "as"))) {
                out.push_back(QStringLiteral("hr_char"));
                break;
            }
            if (word && is(t, "is") && after) {
                // a IS b, a IS NOT b between two values: equality that takes null for a value
                const Token* operand = after;
                bool negated = false;
                if (is(*after, "not")) {
                    negated = true;
                    size_t k = i + 1;
                    while (k < tokens.size() && blank(tokens[k])) ++k;
                    operand = nextReal(k);
                }
                const bool keyword = operand && (is(*operand, "null") || is(*operand, "true") || is(*operand, "false") ||
                                                 is(*operand, "unknown") || is(*operand, "distinct") ||
                                                 is(*operand, "of") || is(*operand, "document"));
                if (operand && !keyword) {
                    out.push_back(negated ? QStringLiteral("IS DISTINCT FROM") : QStringLiteral("IS NOT DISTINCT FROM"));
                    if (negated) {
                        size_t k = i + 1;
                        while (k < tokens.size() && blank(tokens[k])) ++k;
                        i = k; // NOT is part of it
                    }
                    break;
                }
            }
            if (word && (is(t, "immediate") || is(t, "deferred") || is(t, "exclusive")) && is(first, "begin")) {
                out.push_back(QString());
                break;
            }
            if (word && is(t, "collate") && after && (after->text.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0)) {
                // Wrap the expression before it: a name (a.b), or a parenthesised group with its function.
                size_t k = out.size();
                while (k > 0 && out[k - 1].trimmed().isEmpty())
                    --k;
                size_t from = k;
                if (k > 0 && out[k - 1] == QLatin1String(")")) {
                    int level = 0;
                    size_t j = k;
                    while (j > 0) {
                        --j;
                        if (out[j] == QLatin1String(")")) ++level;
                        else if (out[j] == QLatin1String("(")) {
                            if (--level == 0) break;
                        }
                    }
                    from = j;
                    if (from > 0 && !out[from - 1].trimmed().isEmpty() && out[from - 1] != QLatin1String(",") &&
                        out[from - 1] != QLatin1String("("))
                        --from; // the function's name
                } else if (k > 0) {
                    from = k - 1;
                    while (from >= 2 && out[from - 1] == QLatin1String(".")) from -= 2;
                }
                out.resize(k); // the blanks before COLLATE
                out.insert(out.begin() + long(from), QStringLiteral("gbk_order("));
                out.push_back(QStringLiteral(")"));
                // skip GBK itself
                for (size_t k2 = i + 1; k2 < tokens.size(); ++k2) {
                    if (!blank(tokens[k2])) {
                        i = k2;
                        break;
                    }
                }
                break;
            }
            const QString lower = t.text.toLower();
            const auto known = names.constFind(lower);
            if (!call && known != names.constEnd()) {
                out.push_back(quoted(*known));
            } else if (t.kind == Kind::Quoted) {
                out.push_back(quoted(t.text));
            } else if (word && before && is(*before, "as") && after && isPunct(*after, ')') && isTypeName(t)) {
                out.push_back(serverType(t.text)); // CAST(x AS INTEGER)
            } else if (before && is(*before, "as") && t.text != lower) {
                out.push_back(quoted(t.text)); // a name given in the statement keeps its letter case
            } else {
                out.push_back(t.text);
            }
            break;
        }
        case Kind::End: break;
        }
    }
    while (!orders.empty()) {
        endTerm();
        orders.pop_back();
    }
    QString text;
    for (const QString& piece : out) text += piece;
    if (tr.insert) text += QStringLiteral(" RETURNING ") + quoted(QLatin1String(kRowKey));
    tr.sql = text.trimmed();
    return tr;
}

} // namespace db::pg
