#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>

// Chinese text to toneless pinyin, one syllable per character, and to the initials of those syllables.
// Text is read as GBK: QString comes in and is converted at the door, so a character outside GBK
// (GB18030's four-byte codes) gives nothing, as any code without a reading does.
class THzSpell : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString HzText READ HzText WRITE setHzText)
    Q_PROPERTY(QString HzSpell READ HzSpell)
    Q_PROPERTY(QString PyHead READ PyHead)

  public:
    explicit THzSpell(QObject* owner = nullptr);

    QString HzText() const { return hzText_; }
    void setHzText(const QString& text);

    // Both are computed on the first read after HzText changes. An empty result is not kept, so it
    // is computed again on the next read.
    QString HzSpell() const;
    QString PyHead() const;

    // The full pinyin without an instance: "张三" gives "zhang san".
    static QString SpellOf(const QString& text);

  private:
    QString hzText_;
    mutable QString hzSpell_;
    mutable QString pyHead_;
};

namespace hzspell {

// The same over GBK bytes: each character gives its syllable (HzSpell joins them with one space),
// or its first letter (PyHead, no separator). A lead byte with nothing after it gives nothing.
QString gbkSpell(const QByteArray& gbk);
QString gbkInitials(const QByteArray& gbk);

// A person's name as syllables, a surname in the first position read as a surname: "单田芳" gives
// shan tian fang, "尉迟恭" yu chi gong.
QStringList nameSyllables(const QString& name);

// Letters and spaces only, at least one letter: text the quick finds read as pinyin.
bool isPinyinQuery(const QString& typed);

// Whether typed pinyin picks a name given as its syllables: from the first syllable on, each typed
// piece is the start of the next syllable (its initial, the whole syllable or anything between), a
// space ending a syllable. "zs", "zsf", "zhangsan", "zhang san" and "zhangs" all pick 张三丰; upper
// and lower case alike.
bool pinyinMatches(const QString& typed, const QStringList& syllables);

// The same for many names at a time, on prepared forms: the typed pinyin in lower case with single
// spaces (empty when it is not pinyin), and a name's syllables in lower case, each followed by a space.
QByteArray pinyinQuery(const QString& typed);
QByteArray pinyinKey(const QStringList& syllables);
bool keyMatches(const QByteArray& query, const char* key, qsizetype keySize);

// pinyinKey(nameSyllables(name)) appended to `out`, read through a table of every character's reading
// made once: for lists of many thousands of names, where converting each name costs too much.
void appendNameKey(std::string& out, QStringView name);

} // namespace hzspell
