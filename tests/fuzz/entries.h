#pragma once
// One entry per reader of bytes that come from outside the program (a photo, a template, a prepared
// report, a list file, a workbook). Each hands the bytes to the reader the way the program does and
// takes the reader's own refusal (an exception of its kind, an empty result) as a fine outcome; a
// crash, a hang, a sanitizer report or a broken promise of the reader (checked here, stopping the
// process with a message) is a fault. The fuzzers and the corpus replay test share these entries.
#include <QByteArray>
#include <vector>

namespace fuzz {

void jpegPhoto(const QByteArray& bytes);
void bmpPhoto(const QByteArray& bytes);
void reportTemplate(const QByteArray& bytes);
void preparedReport(const QByteArray& bytes);
void listFile(const QByteArray& bytes);
void gbkText(const QByteArray& bytes);
void biff2Sheet(const QByteArray& bytes);
void xlsSheet(const QByteArray& bytes);
void xlsxSheet(const QByteArray& bytes);
void tabTextSheet(const QByteArray& bytes);

struct Target {
    const char* name; // the folder of its corpus under tests/fuzz/corpus and tests/fuzz/seeds
    void (*run)(const QByteArray&);
};
const std::vector<Target>& targets();

} // namespace fuzz
