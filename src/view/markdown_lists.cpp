/*
 * Walks the text line by line and lowers the indent of lines set too deep under a list item. One
 * stack holds the content columns of the open items, counted in the output; a second holds the
 * shifts in force, keyed by source indent, so that later lines move by the same amount. The number
 * of lines stays the same.
 */
#include "view/markdown_lists.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace corvane {
namespace {

struct Shift {
  qsizetype indent;
  qsizetype amount;
};

qsizetype leadingSpaces(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && line.at(n) == QLatin1Char(' ')) ++n;
  return n;
}

} // namespace

QString normaliseMarkdownLists(const QString& text) {
  static const QRegularExpression fenceOpener(QStringLiteral("^(`{3,}|~{3,})"));
  static const QRegularExpression listMarker(QStringLiteral("^([-*+]|\\d{1,9}[.)])( +)(?=\\S)"));

  QString fence;
  QList<qsizetype> columns;
  QList<Shift> shifts;
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const qsizetype n = leadingSpaces(line);
    const QString body = line.mid(n);
    if (!fence.isEmpty()) {
      out.append(line);
      if (body.startsWith(fence)) fence.clear();
      continue;
    }
    if (const auto opener = fenceOpener.match(body); opener.hasMatch()) {
      fence = opener.captured(1);
      out.append(line);
      continue;
    }
    if (body.trimmed().isEmpty()) {
      out.append(line);
      continue;
    }
    while (!shifts.isEmpty() && shifts.last().indent > n) shifts.removeLast();
    qsizetype d = std::max<qsizetype>(0, n + (shifts.isEmpty() ? 0 : shifts.last().amount));
    while (!columns.isEmpty() && columns.last() > d) columns.removeLast();
    // After "- a" the content column is 2: a line at 6 is 4 past it, so it moves to 2 with the
    // shift {6, -4}, and a line at 8 after it lands at 4.
    if (!columns.isEmpty() && d - columns.last() > 3) {
      shifts.append({n, columns.last() - n});
      d = columns.last();
    }
    out.append(QString(d, QLatin1Char(' ')) + body);
    if (const auto marker = listMarker.match(body); marker.hasMatch()) {
      // Five or more spaces after a marker begin indented code, so the content column is then one
      // past the marker.
      const qsizetype gap = marker.capturedLength(2) < 5 ? marker.capturedLength(2) : 1;
      columns.append(d + marker.capturedLength(1) + gap);
    }
  }
  return out.join(QLatin1Char('\n'));
}

} // namespace corvane
