#pragma once
#include <QTranslator>

// Chinese for the few texts of Qt's own dialogs that Qt's Chinese catalogue leaves in English
// (the type column of the file dialog says "Folder").
class MissingQtTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
