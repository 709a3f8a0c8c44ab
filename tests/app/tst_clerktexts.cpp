// Every text the program hands the clerk in a message box or an error is Chinese: the sources are
// read for the literal texts given to the message boxes and to the errors thrown, and any that
// holds Latin words but no Chinese character is reported with its file and line.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Texts the program shows in English on purpose, each verbatim from the program's own design.
const QStringList kVerbatim{
    QStringLiteral("JPEG Image File (*.jpg *.jpeg)"), // the photo import's file-type filter
    QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("Bitmaps (*.bmp)"),
    QStringLiteral("hr"), // the program's file name, inside the path a message names
};

struct Finding {
    int line;
    QString text;
};

// The calls whose text reaches the clerk: message boxes and file dialogs, and the errors thrown,
// which the error box shows with their own text.
const QRegularExpression& sinks() {
    static const QRegularExpression re(QStringLiteral(
        R"RE(\b(?:Dialogs::(?:message|question|questionWithCancel|errorBox|textInput|openFileName|saveFileName|folderName)|errorMessage|SqlError|FileError|ReportError|NodeNumberError|runtime_error|ConnectCancelled)\s*\()RE"));
    return re;
}

bool hasHan(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) return true;
    return false;
}

// The literal texts among the arguments of each call, those with Latin words and no Chinese.
QList<Finding> englishTexts(const QString& source) {
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QList<Finding> out;
    auto it = sinks().globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        int depth = 1;
        int i = int(m.capturedEnd());
        QString literal;
        bool inText = false;
        for (; i < source.size() && depth > 0; ++i) {
            const QChar c = source[i];
            if (inText) {
                if (c == QLatin1Char('\\') && i + 1 < source.size()) {
                    ++i; // an escape ("\n", "\""): no letter of the text
                    literal += QLatin1Char(' ');
                } else if (c == QLatin1Char('"')) {
                    inText = false;
                    if (literal.contains(latinWord) && !hasHan(literal) && !kVerbatim.contains(literal))
                        out << Finding{int(source.left(i).count(QLatin1Char('\n'))) + 1, literal};
                    literal.clear();
                } else {
                    literal += c;
                }
            } else if (c == QLatin1Char('"')) {
                inText = true;
            } else if (c == QLatin1Char('\'') && i + 2 < source.size()) {
                i += source[i + 1] == QLatin1Char('\\') ? 3 : 2; // a character constant
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                --depth;
            }
        }
    }
    return out;
}

} // namespace

class ClerkTextsTest : public QObject {
    Q_OBJECT
  private slots:
    // The reading itself, on a small sample: it finds the English text among Chinese ones, over
    // nested calls and lines, and lets the verbatim filter pass.
    void findsEnglishInSample() {
        const QString sample = QStringLiteral(
            "void f() {\n"
            "    Dialogs::message(this, QStringLiteral(\"提示\"), QStringLiteral(\"已保存\"));\n"
            "    Dialogs::errorBox(QStringLiteral(\"无法打开 %1\").arg(name(\"x\")) +\n"
            "                      QStringLiteral(\"file not found\"));\n"
            "    throw db::SqlError(QStringLiteral(\"%1\\n%2\").arg(a, b));\n"
            "    Dialogs::openFileName(this, QStringLiteral(\"请选择打开文件\"), QString(),\n"
            "                          QStringLiteral(\"JPEG Image File (*.jpg *.jpeg)\"));\n"
            "    throw std::runtime_error(\"table is incomplete\");\n"
            "    log(\"not shown to anyone\");\n"
            "}\n");
        const QList<Finding> found = englishTexts(sample);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].line, 4);
        QCOMPARE(found[0].text, QString("file not found"));
        QCOMPARE(found[1].line, 8);
        QCOMPARE(found[1].text, QString("table is incomplete"));
    }

    void sourcesSpeakChinese() {
        const QString src = qEnvironmentVariable("HR_SOURCE_DIR") + QStringLiteral("/src");
        QVERIFY2(QFileInfo(src).isDir(), qPrintable(src));
        QStringList english;
        QDirIterator files(src, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (const Finding& e : englishTexts(QString::fromUtf8(f.readAll())))
                english << QStringLiteral("%1:%2: %3").arg(path.mid(src.size() + 1)).arg(e.line).arg(e.text);
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join('\n')));
    }
};

QTEST_GUILESS_MAIN(ClerkTextsTest)
#include "tst_clerktexts.moc"
