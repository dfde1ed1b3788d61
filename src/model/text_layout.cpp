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

} // namespace

QFont fontWithPixelSize(QFont base, double pixelSize) {
  base.setPointSizeF(pixelSize * 72.0 / logicalDpi());
  return base;
}

std::optional<QSizeF> layoutTextPainter(std::optional<int> maxLines, const QFont& style, const QString& text,
                                        double maxWidth) {
  if (!qGuiApp || !(maxWidth > 0)) return std::nullopt;
  const QFontMetricsF metrics(style);
  double width = 0;
  for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
    width = std::max(width, metrics.horizontalAdvance(line.toString()));
  width = std::min(width, maxWidth);

  const auto layout = wrappingTextLayout(text, style);
  layout->beginLayout();
  double height = 0;
  int lines = 0;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(maxWidth);
    height += line.height();
    ++lines;
    if (maxLines && lines >= *maxLines) break;
  }
  layout->endLayout();
  if (lines == 0) height = metrics.height();
  return QSizeF(width, height);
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
