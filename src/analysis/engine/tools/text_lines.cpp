#include "analysis/engine/tools/text_lines.h"

namespace corvane {

std::vector<QStringView> splitTextLines(QStringView text) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\n' && c != u'\r') continue;
    lines.push_back(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < size) lines.push_back(text.sliced(start));
  return lines;
}

QString cutWithEllipsis(QStringView text, int limit) {
  if (text.size() <= limit) return text.toString();
  return text.first(limit).toString() + QStringLiteral("…");
}

} // namespace corvane
