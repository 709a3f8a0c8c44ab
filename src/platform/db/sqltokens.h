#pragma once
// The program's statements read as a list of tokens: quotes, names, comments and parameters are
// recognised in one place, for everything that has to look inside a statement.
#include <QString>
#include <QStringList>
#include <vector>

namespace db::sql {

enum class Kind { Space, Comment, Word, Quoted, String, Number, Param, Punct };

struct Token {
    Kind kind;
    QString text; // as written: quotes, the parameter's ':', '?' or '$' included
    int pos = 0;  // where it starts in the statement

    bool is(const char* word) const; // a bare word, in any letter case
    bool isPunct(const char* p) const { return kind == Kind::Punct && text == QLatin1String(p); }
    bool blank() const { return kind == Kind::Space || kind == Kind::Comment; }
    int end() const { return pos + int(text.size()); }
    // The name a Quoted token stands for ("a""b", [a b], `a`), or a word as it is.
    QString name() const;
};

// Strings '…' with '' inside, names "…", […] and `…`, -- and /* */ comments, $$ bodies (as strings),
// parameters :name, ?, ?N and $N, and '::' as one mark (so that x::text has no parameter).
std::vector<Token> tokenize(const QString& sql);

// The statement with everything from its top-level `word` on cut off ("order" cuts a trailing
// ORDER BY); -1 when there is none. Top level: outside parentheses.
int lastTopLevel(const std::vector<Token>& tokens, const char* word);

// The indexes in `tokens` of the ORDER and the BY of the statement's last top-level ORDER BY;
// order is -1 when there is none.
struct OrderByAt {
    int order = -1;
    int by = -1;
};
OrderByAt orderByAt(const std::vector<Token>& tokens);

// The tables a statement reads or writes, by name as written (a schema before it left off), each
// once, in the order they come: those after FROM (and its commas), JOIN, INTO, UPDATE and TABLE.
// The engine's own catalogue tables are left out. For telling a clerk what a statement waited on.
QStringList tablesNamed(const QString& sql);

} // namespace db::sql
