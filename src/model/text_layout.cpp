#include "model/text_layout.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace corvane {

namespace {

double logicalDpi() {
  const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Whether `text` holds only what a line of the layout advances over as a plain run of its shaped
// glyphs would: no line feed, tab or other control, no format character (a soft hyphen shows as a
// hyphen where a line ends there), no space but the plain one, and no trailing space (spaces past
// the end of a line do not count in its advance).
bool advancesAsShaped(const QString& text) {
  if (text.isEmpty() || text.back() == QLatin1Char(' ')) return false;
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
    if (c == QLatin1Char(' ')) return false;
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Other_Format || c.isSpace();
  });
}

// The width of the text's widest line feed-separated line unwrapped, as QFontMetricsF measures
// it. A plain text's advance comes from the glyphs the layout has already shaped: from its one
// line when that holds all of it within the width, else from one line as wide as need be; any
// other text is measured a line at a time.
double unwrappedWidth(QTextLayout& layout, const QString& text, bool oneWholeLine, double firstAdvance,
                      double maxWidth) {
  if (advancesAsShaped(text)) {
    if (oneWholeLine && firstAdvance < maxWidth) return firstAdvance;
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.size()));
    const bool whole = line.textLength() == text.size();
    const double advance = line.horizontalAdvance();
    layout.endLayout();
    if (whole) return advance;
  }
  const QFontMetricsF metrics(layout.font());
  double width = 0;
  for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
    width = std::max(width, metrics.horizontalAdvance(line.toString()));
  return width;
}

} // namespace

QFont fontWithPixelSize(QFont base, double pixelSize) {
  base.setPointSizeF(pixelSize * 72.0 / logicalDpi());
  return base;
}

std::optional<QSizeF> layoutTextPainter(std::optional<int> maxLines, const QFont& style, const QString& text,
                                        double maxWidth) {
  if (!qGuiApp || !(maxWidth > 0)) return std::nullopt;
  const auto layout = wrappingTextLayout(text, style);
  layout->beginLayout();
  double height = 0;
  int lines = 0;
  double firstAdvance = 0;
  qsizetype firstEnd = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(maxWidth);
    height += line.height();
    if (lines == 0) {
      firstAdvance = line.horizontalAdvance();
      firstEnd = line.textStart() + line.textLength();
    }
    ++lines;
    if (maxLines && lines >= *maxLines) break;
  }
  layout->endLayout();
  if (lines == 0) height = QFontMetricsF(style).height();
  const bool oneWholeLine = lines == 1 && firstEnd == text.size();
  return QSizeF(std::min(unwrappedWidth(*layout, text, oneWholeLine, firstAdvance, maxWidth), maxWidth), height);
}

std::unique_ptr<QTextLayout> wrappingTextLayout(const QString& text, const QFont& font) {
  QString laidOut = text;
  laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
  auto layout = std::make_unique<QTextLayout>(laidOut, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  return layout;
}

double estimateTextWidth(const QString& text) {
  return std::clamp(7.0 * double(text.trimmed().size()), 40.0, 200.0);
}

} // namespace corvane
