// The program's own text export read back: GBK lines, every value followed by a TAB, CR LF line ends,
// a value holding a TAB, CR, LF or double quote written between double quotes with its quotes doubled.
#include "platform/sheet/rowreaders.h"
#include "platform/text/gbk.h"

#include <deque>

namespace sheet {
namespace {

constexpr qint64 kChunk = 1024 * 1024;
constexpr qint64 kMaxCarry = 64 * 1024 * 1024;

// The last byte in `bytes` that can never be part of a multi-byte GB18030 character (TAB, LF, CR, '"'):
// text decoded up to and including it is never cut inside a character.
qsizetype lastSafeCut(const QByteArray& bytes) {
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        const char c = bytes.at(i);
        if (c == '\n' || c == '\t' || c == '\r' || c == '"') return i + 1;
    }
    return 0;
}

class TabTextReader : public RowReader {
  public:
    TabTextReader(std::unique_ptr<QIODevice> device, const QString& name, const ReadLimits& limits)
        : RowReader(SheetFormat::TabText, name), device_(std::move(device)), limits_(limits) {}

    bool next(int& row, Row& cells) override {
        while (ready_.empty()) {
            if (atEnd_) return false;
            readChunk();
        }
        row = ready_.front().first;
        cells = std::move(ready_.front().second);
        ready_.pop_front();
        return true;
    }

  private:
    enum class State { FieldStart, Plain, Quoted, QuoteSeen, AfterQuote };

    void readChunk() {
        const QByteArray more = device_->read(kChunk);
        if (more.isEmpty()) {
            if (device_->atEnd() || device_->bytesAvailable() == 0) {
                atEnd_ = true;
                parse(text::fromGbk(carry_));
                carry_.clear();
                endLine(true);
                return;
            }
            fail(device_->errorString());
        }
        carry_ += more;
        const qsizetype cut = lastSafeCut(carry_);
        if (cut == 0) {
            if (carry_.size() > kMaxCarry) fail(QStringLiteral("有一行太长"));
            return;
        }
        parse(text::fromGbk(carry_.left(cut)));
        carry_.remove(0, cut);
    }

    void parse(const QString& text) {
        for (const QChar ch : text) {
            switch (state_) {
            case State::QuoteSeen:
                if (ch == u'"') {
                    field_ += ch;
                    state_ = State::Quoted;
                    continue;
                }
                state_ = State::AfterQuote;
                break; // the character is read as outside quotes below
            case State::Quoted:
                if (ch == u'"')
                    state_ = State::QuoteSeen;
                else
                    field_ += ch;
                continue;
            default:
                break;
            }
            if (ch == u'\t') {
                endField();
            } else if (ch == u'\n') {
                endLine(false);
            } else if (ch == u'\r') {
                // CR LF ends a line; a lone CR outside quotes is kept out of the value.
            } else if (state_ == State::FieldStart && ch == u'"') {
                state_ = State::Quoted;
            } else {
                field_ += ch;
                if (state_ == State::FieldStart) state_ = State::Plain;
            }
        }
    }

    void endField() {
        if (int(line_.size()) >= limits_.maxColumns)
            fail(QStringLiteral("第 %1 行超过 %2 列").arg(lineNo_ + 1).arg(limits_.maxColumns));
        Cell c;
        if (!field_.isEmpty()) {
            c.kind = Cell::Kind::Text;
            c.text = field_;
        }
        line_.push_back(std::move(c));
        field_.clear();
        state_ = State::FieldStart;
    }

    void endLine(bool atEnd) {
        if (state_ == State::Quoted || state_ == State::QuoteSeen) {
            if (!atEnd) return; // a quoted value going on over the line break
            if (state_ == State::Quoted)
                fail(QStringLiteral("第 %1 行的引号没有结束，文件可能已被截断").arg(lineNo_ + 1));
        }
        // Every value is followed by a TAB: what comes after the last one is the line's end, not a value.
        if (state_ != State::FieldStart || !field_.isEmpty()) endField();
        if (atEnd && line_.empty()) return;
        if (lineNo_ >= limits_.maxRows) fail(QStringLiteral("行数超过 %1").arg(limits_.maxRows));
        while (!line_.empty() && line_.back().isEmpty())
            line_.pop_back();
        if (!line_.empty()) ready_.emplace_back(lineNo_, std::move(line_));
        line_ = Row();
        ++lineNo_;
        state_ = State::FieldStart;
    }

    std::unique_ptr<QIODevice> device_;
    ReadLimits limits_;
    QByteArray carry_;
    QString field_;
    Row line_;
    State state_ = State::FieldStart;
    bool atEnd_ = false;
    int lineNo_ = 0;
    std::deque<std::pair<int, Row>> ready_;
};

} // namespace

bool looksLikeTabText(const QByteArray& head) {
    // The first line break outside quotes; a value between quotes may hold line breaks of its own,
    // and NULs (the export quotes them): one outside quotes marks a binary file.
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const char c = head.at(i);
        if (c == '\0' && !quoted) return false;
        if (quoted) {
            if (c == '"') {
                if (i + 1 < head.size() && head.at(i + 1) == '"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == '\n') return i >= 2 && head.at(i - 1) == '\r' && head.at(i - 2) == '\t';
        if (fieldStart && c == '"') quoted = true;
        fieldStart = c == '\t';
    }
    return false;
}

std::unique_ptr<RowReader> tabTextRows(std::unique_ptr<QIODevice> device, const QString& name,
                                       const ReadLimits& limits) {
    return std::make_unique<TabTextReader>(std::move(device), name, limits);
}

} // namespace sheet
