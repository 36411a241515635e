#pragma once

#include <QTranslator>

// Qt's own words in Thai, so that nothing Qt shows inside the program is
// English: the standard dialog buttons, the file, print and page setup
// dialogs, the message box's details button, and the menus of edit boxes,
// spin boxes, scroll bars and tab bars. Qt ships no Thai translation of its
// own. Key names, paper names and the example "1 (1x1)" of pages per sheet
// stay as Qt writes them. Installed once at start (`installTranslator`);
// texts it does not know go to the translators installed before it.
class QtThaiTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;
};
