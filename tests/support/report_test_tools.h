#pragma once

#include "output/report_engine.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <string>

// What a program prints on its standard output, run with these arguments.
QByteArray RunTool(const QString& program, const QStringList& arguments);

// Thai text taken from a PDF file back in characters: a PDF records the glyphs
// that the shaper chose, and for lowered or shifted marks these carry the
// legacy private-use codes, for SARA AM two glyphs.
QString FoldThaiGlyphs(const QString& text);

// The text of a PDF file as pdftotext finds it in drawing order, Thai glyphs
// folded, blanks and line ends made one blank.
QString PdfText(const QString& pdfPath);
// The same, line by line as printed, each line's blanks made one blank.
QStringList PdfLines(const QString& pdfPath);

// How many images a PDF file holds (pdfimages -list).
int PdfImageCount(const QString& pdfPath);

// The report variables of the invented holder of tools/cards/somchai.card.
const QMap<QString, QString>& SomchaiAnswers();
GetValueHandler AnswersFrom(const QMap<QString, QString>& answers);
// The program's answers for a read of a sample card of tools/cards
// ("prapatsorn"), with month names of the Thai calendar.
GetValueHandler CardReadAnswers(const std::string& cardName);

// An EnterRect that shows MyPIC with `photo`, or hides it when `photo` is empty.
EnterRectHandler PhotoEnterRect(const QString& photo);

QString SomchaiPhoto();
QString DefaultTemplate();
// A file in the test's build folder, kept after the test for a look.
QString OutputFile(const QString& name);
