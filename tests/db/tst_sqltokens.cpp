// The one reader of statements: what is a string, a name, a comment or a parameter.
#include "platform/db/sqltokens.h"

#include <QtTest>

using namespace db::sql;

namespace {
// The tokens that are not blanks, each as KIND:text.
QStringList shown(const QString& sql) {
    // Names are picked with the Kind value as an index, so this list must keep Kind's declaration
    // order. Blank tokens are dropped so that the expected lists stay short.
    static const char* kinds[] = {"space", "comment", "word", "name", "string", "number", "param", "punct"};
    QStringList out;
    for (const Token& t : tokenize(sql))
        if (t.kind != Kind::Space) out << QString::fromLatin1(kinds[int(t.kind)]) + QLatin1Char(':') + t.text;
    return out;
}
} // namespace

class SqlTokensTest : public QObject {
    Q_OBJECT
  private slots:
    void tokens_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // Each row pairs a statement with its non-blank tokens in order. A token's text keeps its
        // quote marks and doubled quotes exactly as written.
        QTest::newRow("a semicolon and a quote inside a string")
            << "select 'a;\"b' from t" << QStringList{"word:select", "string:'a;\"b'", "word:from", "word:t"};
        QTest::newRow("doubled quotes stay inside")
            << "'it''s' \"a\"\"b\"" << QStringList{"string:'it''s'", "name:\"a\"\"b\""};
        QTest::newRow("names in brackets and back quotes")
            << "[a b].`c``d`" << QStringList{"name:[a b]", "punct:.", "name:`c``d`"};
        // The line comment stops before the newline, so the quote inside it opens no string.
        QTest::newRow("a line comment ends at the line's end")
            << "a -- b 'c\nd" << QStringList{"word:a", "comment:-- b 'c", "word:d"};
        QTest::newRow("a block comment holds quotes and marks")
            << "a/* 'x' :p ? */b" << QStringList{"word:a", "comment:/* 'x' :p ? */", "word:b"};
        QTest::newRow("comment marks inside a string are text")
            << "'-- /*' x" << QStringList{"string:'-- /*'", "word:x"};
        // The forms are a bare ?, a numbered ?12 or $3, and a colon name, which may be in Chinese.
        QTest::newRow("parameters of every form")
            << "?, ?12, :名字, $3" << QStringList{"param:?",     "punct:,", "param:?12", "punct:,",
                                                  "param::名字", "punct:,", "param:$3"};
        // After a word, :: is one punctuation token, so a cast is never read as a parameter named
        // text.
        QTest::newRow("the server's cast mark is no parameter")
            << "x::text" << QStringList{"word:x", "punct:::", "word:text"};
        // A full-width bracket stays inside the word, while the ASCII comma is punctuation of its
        // own.
        QTest::newRow("Chinese names and a full-width bracket in a word")
            << "select 员工编号,姓名（全） from 表"
            << QStringList{"word:select",     "word:员工编号", "punct:,",
                           "word:姓名（全）", "word:from",     "word:表"};
        // x'4d' splits into a word and a string. A dollar-quoted body is one string even with a
        // semicolon inside.
        QTest::newRow("numbers, a blob literal, a function body")
            << "1.5e3 x'4d' $$a;b$$"
            << QStringList{"number:1.5e3", "word:x", "string:'4d'", "string:$$a;b$$"};
        // An unclosed string or comment is kept as one token reaching the end of the text, not
        // dropped.
        QTest::newRow("an unclosed string runs to the end")
            << "a 'b c" << QStringList{"word:a", "string:'b c"};
        QTest::newRow("an unclosed comment runs to the end")
            << "a /* b" << QStringList{"word:a", "comment:/* b"};
    }
    void tokens() {
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        QCOMPARE(shown(sql), expected);
    }

    // Put back together, the tokens are the text; each knows where it starts.
    void tokensCoverTheText() {
        // One statement holds every quoting form, a line comment ended by a newline, a parameter
        // and a block comment, so each kind's pos is checked against the source.
        const QString sql = "select 'a''b', \"c\" -- d\n from [t] where x = :p /* e */;";
        QString joined;
        for (const Token& t : tokenize(sql)) {
            QCOMPARE(sql.mid(t.pos, t.text.size()), t.text);
            joined += t.text;
        }
        // Joining every token, blanks included, must give the statement back, with no character
        // dropped or doubled between tokens.
        QCOMPARE(joined, sql);
    }

    void quotedNames_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        // name() takes off the outer quotes and undoes doubling, so "a""b" gives a"b. A bare word
        // comes back unchanged.
        QTest::newRow("double quotes") << "\"a\"\"b\""
                                       << "a\"b";
        QTest::newRow("brackets") << "[姓 名]"
                                  << "姓 名";
        QTest::newRow("back quotes") << "`a``b`"
                                     << "a`b";
        QTest::newRow("a bare word") << "Work"
                                     << "Work";
    }
    void quotedNames() {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        // Each case is a single token, so the first token is the whole name.
        QCOMPARE(tokenize(sql).front().name(), name);
    }

    // The tables a statement names, for telling a clerk what it waited on.
    void tablesNamed_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tables");
        // Tables come in order of first appearance. Aliases after a name (C, A, B) are not tables,
        // and quotes are taken off.
        QTest::newRow("a select with joins and aliases")
            << "SELECT a.x FROM tmp_all C LEFT JOIN tmp_gg A ON (A.x = C.x) LEFT JOIN \"tmp_mm\" B ON 1"
            << QStringList{"tmp_all", "tmp_gg", "tmp_mm"};
        // FileData and filedata count as one table, keeping the first spelling, so the list has
        // two names.
        QTest::newRow("a FROM list, each once")
            << "select * from FileData f, Work, filedata g where 1" << QStringList{"FileData", "Work"};
        QTest::newRow("into, then from")
            << "select 隶属部门 into temp Count from FileData group by 1" << QStringList{"Count", "FileData"};
        // The schema before the dot is dropped, and IF EXISTS is not read as a name.
        QTest::newRow("a schema before the name, IF EXISTS")
            << "DROP TABLE IF EXISTS pg_temp.\"Count\"" << QStringList{"Count"};
        QTest::newRow("insert with columns, update, delete")
            << "insert into Work (a, b) select a, b from ZJ where k in (select k from tb1)"
            << QStringList{"Work", "ZJ", "tb1"};
        QTest::newRow("a sub-query and a function after FROM are no tables")
            << "select n from (select 1 as n) s, generate_series(1, 3) g" << QStringList{};
        QTest::newRow("the engine's catalogue is left out")
            << "select name from sqlite_master where x in (select relname from pg_class)" << QStringList{};
        QTest::newRow("names inside strings and comments are no tables")
            << "select 'from x' /* from y */ from \"z\" -- from w" << QStringList{"z"};
        QTest::newRow("no table at all") << "BEGIN IMMEDIATE" << QStringList{};
    }
    void tablesNamed() {
        QFETCH(QString, sql);
        QFETCH(QStringList, tables);
        QCOMPARE(db::sql::tablesNamed(sql), tables);
    }

    void topLevelWords_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("at");
        // The result is the character position where the word starts, or -1 when there is none. In
        // "select * from t order by a", order starts at character 16.
        QTest::newRow("a trailing order") << "select * from t order by a" << 16;
        QTest::newRow("only inside brackets") << "select * from (select * from t order by a) x" << -1;
        QTest::newRow("only inside a string or a name") << "select 'order' , \"order\" from t" << -1;
        // Of two top-level order words the later one is given: counting from 0, the second order
        // starts at character 37.
        QTest::newRow("the last of two") << "select (1) order by a union select 2 order by b" << 37;
    }
    void topLevelWords() {
        QFETCH(QString, sql);
        QFETCH(int, at);
        QCOMPARE(lastTopLevel(tokenize(sql), "order"), at);
    }
};

QTEST_GUILESS_MAIN(SqlTokensTest)
#include "tst_sqltokens.moc"
