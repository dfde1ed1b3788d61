/*
 * Shortens paths by character count, and fits them to a pixel width by searching over that count.
 * The home folder is replaced first, so limits apply to the text with "~".
 */
#include "app/frame/path_text.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace corvane {

namespace {

constexpr int kUnlimited = 1048576;
const QString kEllipsis = QStringLiteral("\u2026");

QString withHomeAsTilde(const QString& path, QString home) {
  if (home.endsWith(u'/') || home.endsWith(u'\\')) home.chop(1);
  if (home.size() < 4 || !path.startsWith(home)) return path;
  const QString rest = path.mid(home.size());
  // The match must end at a separator: home "/home/ann" leaves "/home/anna/x" alone, as the rest
  // is "a/x".
  if (!rest.isEmpty() && rest[0] != u'/' && rest[0] != u'\\') return path;
  return u'~' + rest;
}

QString cutMiddle(const QString& text, int limit) {
  if (limit < 3) return text;
  // The ellipsis takes one of the places: limit 8 gives 3 + 1 + 4.
  const int head = (limit - 1) / 2;
  const int tail = limit - head - 1;
  return text.left(head) + kEllipsis + text.right(tail);
}

} // namespace

QString shortenPath(const QString& path, const QString& homeFolder, int limit) {
  const QString shown = withHomeAsTilde(path, homeFolder);
  if (shown.size() <= limit) return shown;
  const QChar separator = shown.contains(u'\\') && !shown.contains(u'/') ? u'\\' : u'/';
  const QStringList segments = shown.split(separator);
  if (segments.size() >= 4) {
    // Keep the first segment and as many trailing ones as fit around the ellipsis.
    QString best;
    QString tail;
    // Grows the tail from the end. With limit 20, "~/work/notes/old/summary.txt" first gives 15
    // characters, then "~/…/old/summary.txt" with 19; adding "notes" makes 25 and stops.
    for (qsizetype i = segments.size() - 1; i >= 1; --i) {
      tail = tail.isEmpty() ? segments[i] : segments[i] + separator + tail;
      const QString candidate = segments.first() + separator + kEllipsis + separator + tail;
      if (candidate.size() > limit) break;
      best = candidate;
    }
    if (!best.isEmpty()) return best;
  }
  return cutMiddle(shown, limit);
}

QString fitPathToWidth(const QString& path, const QString& homeFolder, const QFont& font, qreal scale, qreal width) {
  QFont scaled = font;
  if (scale > 0 && scale != 1.0) scaled.setPointSizeF(font.pointSizeF() * scale);
  const QFontMetricsF metrics(scaled);
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };

  const QString full = shortenPath(path, homeFolder, kUnlimited);
  if (fits(full)) return full;
  // Binary search for the largest limit whose result fits, taking width to grow with the limit. A
  // text of at most 8 characters skips the loop.
  int low = 8, high = int(full.size()) - 1;
  QString best;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const QString candidate = shortenPath(path, homeFolder, middle);
    if (fits(candidate)) {
      best = candidate;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // If nothing fitted, the form for limit 8 is returned even when it is wider than `width`.
  return best.isEmpty() ? shortenPath(path, homeFolder, 8) : best;
}

} // namespace corvane
