#pragma once

#include <QString>

class QFontMetrics;
class QLabel;

// A value shown in a one-line label: cut with "…" where it is wider than the
// label, with the whole text in its tooltip and for screen readers, after the
// label's caption when it has one.
void ShowValue(QLabel& label, const QString& text);

// What a screen reader says before the label's value, so that a label that
// takes the focus tells what it holds, empty or not.
void SetValueCaption(QLabel& label, const QString& caption);

// The whole value that the label shows, cut or not.
QString WholeValue(const QLabel& label);

// The text, or where it is wider than `width`, its longest beginning that ends
// at a blank and fits with " …" after it: a list of bytes is never cut inside
// a byte.
QString CutBetweenWords(const QString& text, const QFontMetrics& metrics, int width);
