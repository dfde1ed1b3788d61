/*
 * Turns a map into the text outlines that prompts carry. The three builders hand walkOutline a
 * callback for sheets and one for nodes, and differ in what these write: bare lines with ids, the
 * same lines through a line counter, or labelled nodes with their summaries. Sheet headings appear
 * only when the map has more than one sheet.
 */
#include "ai/map/prompts/map_outline.h"

#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/outline_walk.h"
#include "ai/map/prompts/prompt_text.h"

#include <QStringBuilder>
#include <QStringList>

namespace corvane {

namespace {

constexpr qsizetype compactOutlineLineLimit = 40;

// Indentation cut from one string of spaces, so no line allocates its own.
QStringView spaces(int count) {
  // The extra two spaces serve the summary lines, which sit two deeper than their node. The string
  // is static, so the returned view stays valid after the call.
  static const QString run(2 * maxOutlineIndentDepth + 2, u' ');
  return QStringView(run).left(count);
}

QString compactLine(const MapNode& node, int depth) {
  return spaces(outlineIndentDepth(depth)) % QLatin1String("- [") % shortNodeId(node.id) % QLatin1String("] ") % node.text % u'\n';
}

QString sheetHeading(const MapSheet& sheet) { return QStringLiteral("### ") + sheet.title + u'\n'; }

// Keeps the first lines of what is written and only counts the rest, so a cut outline of a huge
// map costs a walk but never the whole text. A node text may hold line breaks: its lines count
// as lines, as they would in the written outline.
class LineCap {
 public:
  explicit LineCap(qsizetype limit) : limit_(limit) {}

  // Takes the text line by line, each with its break. A node text "a\nb" therefore uses up two
  // lines of the limit, and an empty text none.
  void write(const QString& text) {
    qsizetype from = 0;
    while (from < text.size()) {
      qsizetype end = text.indexOf(u'\n', from);
      // A last piece without a break ends at the final character, so the cut below takes it whole
      // and the loop stops.
      if (end < 0) end = text.size() - 1;
      if (kept_ < limit_) {
        text_ += QStringView(text).mid(from, end - from + 1);
        ++kept_;
      } else {
        ++omitted_;
      }
      from = end + 1;
    }
  }

  // With 42 lines and a limit of 40 the note says 2. The last kept break is dropped because the
  // note brings its own.
  QString result() const {
    if (omitted_ == 0) return text_;
    return withoutFinalBreak(text_) + QStringLiteral("\n\u2026 (") + QString::number(omitted_) +
           QStringLiteral(" more nodes omitted for brevity)");
  }

 private:
  static QString withoutFinalBreak(const QString& text) { return text.endsWith(u'\n') ? text.chopped(1) : text; }

  qsizetype limit_;
  qsizetype kept_ = 0;
  qsizetype omitted_ = 0;
  QString text_;
};

} // namespace

QString buildCompactOutline(const MapDocument& map) {
  const bool headings = map.sheets.size() > 1;
  QString buffer;
  walkOutline(map, {.sheet = [&](const MapSheet& sheet) { if (headings) buffer += sheetHeading(sheet); },
                    .node = [&](const MapNode& node, int depth) { buffer += compactLine(node, depth); }});
  return buffer;
}

QString capCompactOutline(const MapDocument& map) {
  const bool headings = map.sheets.size() > 1;
  LineCap cap(compactOutlineLineLimit);
  // Headings pass through the cap too, so they count towards the limit.
  walkOutline(map, {.sheet = [&](const MapSheet& sheet) { if (headings) cap.write(sheetHeading(sheet)); },
                    .node = [&](const MapNode& node, int depth) { cap.write(compactLine(node, depth)); }});
  return cap.result();
}

QString buildMapOutline(const MapDocument& map) {
  const bool several = map.sheets.size() > 1;
  QString buffer = QStringLiteral("## Map context: \"") + map.title + QStringLiteral("\"\n");
  if (several) {
    QStringList titles;
    for (const MapSheet& sheet : map.sheets) titles.append(sheet.title);
    buffer += QStringLiteral("Sheets: ") + titles.join(QStringLiteral(", ")) + u'\n';
  }
  walkOutline(map, {.sheet = [&](const MapSheet& sheet) { if (several) buffer += u'\n' + sheetHeading(sheet); },
                    .node = [&](const MapNode& node, int depth) {
                      const int indent = 2 * outlineIndentDepth(depth);
                      // Only the first two levels get a label; deeper nodes show their quoted text
                      // alone.
                      const QLatin1String label = depth == 0   ? QLatin1String("Root: ")
                                                  : depth == 1 ? QLatin1String("Branch: ")
                                                               : QLatin1String("");
                      buffer += spaces(indent) % QLatin1String("- ") % label % u'"' % node.text % QLatin1String("\"\n");
                      summarizeNode(buffer, node, spaces(indent + 2));
                    }});
  return withoutTrailingSpace(std::move(buffer));
}

} // namespace corvane
