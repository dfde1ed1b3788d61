/*
 * Writes a reply's papers into its text as a trailing block and parses them back out, so that text
 * and papers share one stored string.
 */
#include "ai/map/chat/chat_sources.h"

#include "view/arxiv_abstract_url.h"

#include <QRegularExpression>

namespace corvane {

namespace {

const QString kMarker = QStringLiteral("\n\nSources:\n");

} // namespace

QString appendSources(const QString& text, const QList<PaperSource>& sources) {
  if (sources.isEmpty()) return text;
  QStringList lines;
  lines.reserve(sources.size());
  for (const PaperSource& source : sources)
    lines << QStringLiteral("- ") + source.title + QStringLiteral(" (arXiv:") + source.arxivId + u')';
  return text + kMarker + lines.join(u'\n');
}

SplitContent splitSources(const QString& content) {
  const qsizetype at = content.lastIndexOf(kMarker);
  if (at < 0) return {content, {}};
  // The greedy title group runs to the last " (arXiv:", so "- Maps (v2) (arXiv:2101.00001)" gives
  // the title "Maps (v2)" and the id "2101.00001".
  static const QRegularExpression sourceLine(QStringLiteral(R"(^- (.+) \(arXiv:([^\s()]+)\)$)"));
  QList<PaperSource> sources;
  // A marker with nothing after it yields one empty line, which fails the pattern, and the content
  // stays all text.
  const QStringView block = QStringView(content).mid(at + kMarker.size());
  for (const QStringView line : block.split(u'\n')) {
    const QRegularExpressionMatch match = sourceLine.match(line);
    // A block with a line of any other form was written by the model or the user, not by us.
    if (!match.hasMatch()) return {content, {}};
    const QString id = match.captured(2);
    // The stored line has no URL, so it is rebuilt from the id.
    sources << PaperSource{id, match.captured(1), arxivAbstractUrl(id).toString()};
  }
  return {content.left(at), sources};
}

} // namespace corvane
