#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

namespace corvane {

// `base` at a size given in logical pixels. QFont takes fractional sizes only in points, which
// the font engine turns back into pixels at the screen's logical resolution; converting with
// that same resolution keeps the pixel size exact whatever the screen reports.
QFont fontWithPixelSize(QFont base, double pixelSize);

// Lays `text` out left to right in `style` at `maxWidth`, wrapping at word boundaries (inside a
// word that is too long) and keeping at most `maxLines` lines. The width is that of the longest
// unwrapped line, capped at `maxWidth`; the height that of the kept lines. Nothing when the text
// cannot be laid out (no GUI application to supply fonts).
std::optional<QSizeF> layoutTextPainter(std::optional<int> maxLines, const QFont& style, const QString& text,
                                        double maxWidth);

// A text layout that wraps as nodes are measured: line feeds as line separators, breaks at word
// boundaries and inside words too long for a line. The painter uses it too, so that what is drawn
// wraps exactly where it was measured. Call beginLayout() on it.
std::unique_ptr<QTextLayout> wrappingTextLayout(const QString& text, const QFont& font);

// 7 px per character of the trimmed text, clamped to 40..200: the width used when layout fails.
double estimateTextWidth(const QString& text);

} // namespace corvane
