#pragma once

#include <QPalette>
#include <QTextCharFormat>

class QLabel;

namespace corvane {

// The given text style (or one that inherits everything) in the theme's link colour, underlined
// in the same colour.
QTextCharFormat linkTextStyle(const QPalette& palette, const QTextCharFormat& base = {});

// Shows a label's text in that style.
void applyTextStyle(QLabel& label, const QTextCharFormat& style);

} // namespace corvane
