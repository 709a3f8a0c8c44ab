/*
 * Splits SQL text into tokens and reads a few facts from them without parsing the grammar.
 * tokenize covers the text end to end, and each token keeps its text and its character offset, so
 * callers can cut the original string at a token's pos. lastTopLevel, orderByAt and tablesNamed
 * walk that token list and count parenthesis depth, so words inside subqueries and calls are not
 * taken for the statement's own clauses. Quotes, comments and the ?, ?N, :name and $N placeholders
 * are recognised, so their contents are never read as keywords.
 */
#include "platform/db/sqltokens.h"

namespace db::sql {

namespace {
// Any character above ASCII starts a word, so an unquoted name written in Chinese scans as one
// Word token.
bool wordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 0x7F;
}
bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 0x7F;
}

// The end of a quoted run starting at i (the opening quote); a doubled closing quote stays inside.
int quotedEnd(const QString& s, int i, QChar close, bool doubles) {
    const int n = int(s.size());
    for (++i; i < n; ++i) {
        if (s[i] != close) continue;
        // With doubling on, a doubled quote is an escaped one: 'it''s' ends just past its last
        // quote. An unclosed run takes the rest of the text.
        if (doubles && i + 1 < n && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return n;
}

// The kind and end of the token starting at i.
std::pair<Kind, int> scan(const QString& s, int i) {
    const int n = int(s.size());
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    auto run = [&](int from, auto&& keep) {
        while (from < n && keep(s[from]))
            ++from;
        return from;
    };
    if (c.isSpace()) return {Kind::Space, run(i, [](QChar x) { return x.isSpace(); })};
    if (c == QLatin1Char('-') && next == QLatin1Char('-'))
        return {Kind::Comment, run(i, [](QChar x) { return x != QLatin1Char('\n'); })};
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
        return {Kind::Comment, end < 0 ? n : end + 2};
    }
    // A $$ string is one token, so nothing inside it is read as SQL; only the empty tag is known,
    // and an unclosed one runs to the end.
    if (c == QLatin1Char('$') && next == QLatin1Char('$')) {
        const int end = int(s.indexOf(QLatin1String("$$"), i + 2));
        return {Kind::String, end < 0 ? n : end + 2};
    }
    if (c == QLatin1Char('\'')) return {Kind::String, quotedEnd(s, i, c, true)};
    if (c == QLatin1Char('"') || c == QLatin1Char('`')) return {Kind::Quoted, quotedEnd(s, i, c, true)};
    if (c == QLatin1Char('[')) return {Kind::Quoted, quotedEnd(s, i, QLatin1Char(']'), false)};
    // Tested before :name, so a cast such as x::text gives Punct '::' and Word 'text' rather than
    // a parameter.
    if (c == QLatin1Char(':') && next == QLatin1Char(':')) return {Kind::Punct, i + 2};
    if (c == QLatin1Char(':') && !next.isNull() && wordStart(next))
        return {Kind::Param, run(i + 1, wordChar)};
    if (c == QLatin1Char('?')) return {Kind::Param, run(i + 1, [](QChar x) { return x.isDigit(); })};
    if (c == QLatin1Char('$') && next.isDigit())
        return {Kind::Param, run(i + 1, [](QChar x) { return x.isDigit(); })};
    if (wordStart(c)) return {Kind::Word, run(i, wordChar)};
    // Letters and dots stay in the number, so 1.5e3 or 0x1F is one token; a dot with no digit
    // after it is punctuation.
    if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit()))
        return {Kind::Number, run(i, [](QChar x) { return x.isLetterOrNumber() || x == QLatin1Char('.'); })};
    return {Kind::Punct, i + 1};
}
} // namespace

bool Token::is(const char* word) const {
    return kind == Kind::Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString Token::name() const {
    // Strips the delimiters and undoes doubling, so "a""b" gives a"b; a bracketed name comes back
    // as written between the brackets.
    if (kind != Kind::Quoted || text.size() < 2) return text;
    QString inner = text.mid(1, text.size() - 2);
    if (text[0] != QLatin1Char('[')) inner.replace(QString(2, text[0]), QString(text[0]));
    return inner;
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> out;
    // Every branch of scan ends past its start, so the loop always advances, and the tokens' texts
    // joined give back sql exactly.
    for (int i = 0; i < sql.size();) {
        const auto [kind, end] = scan(sql, i);
        out.push_back({kind, sql.mid(i, end - i), i});
        i = end;
    }
    return out;
}

// For "SELECT (SELECT x FROM a) FROM b" and "from" this gives the offset of the second FROM; -1
// when the word never appears outside parentheses.
int lastTopLevel(const std::vector<Token>& tokens, const char* word) {
    int depth = 0, at = -1;
    for (const Token& t : tokens) {
        if (t.isPunct("("))
            ++depth;
        else if (t.isPunct(")"))
            --depth;
        else if (depth == 0 && t.is(word))
            at = t.pos;
    }
    return at;
}

// Keeps the token indexes of the last ORDER BY at depth zero; blank tokens may sit between the
// words, and an ORDER inside parentheses, as in OVER (ORDER BY ...), is passed over.
OrderByAt orderByAt(const std::vector<Token>& tokens) {
    OrderByAt at;
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        depth += tokens[i].isPunct("(") - tokens[i].isPunct(")");
        if (depth != 0 || !tokens[i].is("order")) continue;
        size_t next = i + 1;
        while (next < tokens.size() && tokens[next].blank())
            ++next;
        if (next < tokens.size() && tokens[next].is("by")) at = {int(i), int(next)};
    }
    return at;
}

QStringList tablesNamed(const QString& sql) {
    std::vector<const Token*> t;
    const std::vector<Token> all = tokenize(sql);
    for (const Token& token : all)
        if (!token.blank()) t.push_back(&token);
    QStringList out;
    int depth = 0, fromDepth = -1;     // fromDepth: inside a FROM list at that depth
    bool expect = false, call = false; // call: after FROM or JOIN a name with '(' is a function
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& k = *t[i];
        if (k.isPunct("(")) {
            ++depth;
            expect = false;
            continue;
        }
        if (k.isPunct(")")) {
            // Leaving the parentheses that held the FROM list ends that list, so later commas no
            // longer separate tables.
            if (--depth < fromDepth) fromDepth = -1;
            expect = false;
            continue;
        }
        // In "FROM a, b JOIN c" the comma makes b a table as well; commas in a select list or a
        // call lie outside any FROM list or at another depth.
        if (k.isPunct(",") && depth == fromDepth) {
            expect = call = true;
            continue;
        }
        if (k.kind == Kind::Word && !expect) {
            if (k.is("from") || k.is("join")) {
                expect = call = true;
                if (k.is("from")) fromDepth = depth;
            } else if (k.is("into") || k.is("update") || k.is("table")) {
                expect = true;
                call = false;
            } else if (k.is("where") || k.is("group") || k.is("order") || k.is("having") || k.is("limit") ||
                       k.is("union") || k.is("except") || k.is("intersect") || k.is("on") || k.is("using") ||
                       k.is("set") || k.is("values") || k.is("select")) {
                if (depth == fromDepth) fromDepth = -1;
            }
            continue;
        }
        if (!expect) continue;
        // Modifiers between keyword and name, as in TABLE IF NOT EXISTS t or FROM ONLY t, are
        // skipped while the name is still expected.
        if (k.is("if") || k.is("not") || k.is("exists") || k.is("only") || k.is("temp") ||
            k.is("temporary") || k.is("table"))
            continue;
        expect = false;
        if (k.kind != Kind::Word && k.kind != Kind::Quoted) continue;
        // schema.table: the table's name is the last part.
        size_t last = i;
        while (last + 2 < t.size() && t[last + 1]->isPunct(".") &&
               (t[last + 2]->kind == Kind::Word || t[last + 2]->kind == Kind::Quoted))
            last += 2;
        // After FROM, JOIN or a FROM-list comma a name with '(' is a table function such as
        // json_each(x); after INTO the '(' opens a column list, so INSERT INTO t(a, b) still lists
        // t.
        const bool function = call && last + 1 < t.size() && t[last + 1]->isPunct("(");
        const QString name = t[last]->name();
        i = last;
        const QString lower = name.toLower();
        if (function || lower.startsWith(QLatin1String("pg_")) ||
            lower.startsWith(QLatin1String("sqlite_")) || lower == QLatin1String("information_schema"))
            continue;
        // Names differing only in case count once, and the first spelling is kept.
        bool seen = false;
        for (const QString& n : out)
            seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen) out << name;
    }
    return out;
}

} // namespace db::sql
