/*
 * Places a node's icons, text, badges, tag chips and detail text inside a box whose size is
 * already decided. The pieces are stacked downwards from (0, 0) with a running `y`, each adding
 * its height, and the finished block is then shifted as a whole to the centre of the shape's body.
 * Text is broken into lines here with its baselines recorded, so painting needs no further
 * wrapping. Nothing is clipped to the box.
 */
#include "view/canvas/node_content_layout.h"

#include "model/html_subset_text.h"
#include "model/node_measurer.h"
#include "model/node_shape_factors.h"
#include "model/text_layout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr double chipGap = 3;
constexpr double chipRunGap = 2;
constexpr double badgeSize = 12;

// These shapes use the full width inside border and margins; the others ask shapeInnerWidth how
// much room their outline leaves.
bool isBoxShape(NodeShape shape) {
  return shape == NodeShape::fork || shape == NodeShape::bubble || shape == NodeShape::roundRect;
}

// Wraps like the measurer (word boundaries, inside over-long words) and ends the last kept line
// with an ellipsis when text was left over. Line origins are relative to (0, 0).
QList<LaidOutLine> wrapLines(const QString& text, const QFont& font, double width, std::optional<int> maxLines,
                             double* height) {
  const auto layout = wrappingTextLayout(text, font);
  const QString laidOut = layout->text();
  layout->beginLayout();
  QList<QTextLine> lines;
  bool more = false;
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    // The limit is tested only after one more line could be created, so `more` means text is
    // really left over. Exactly four lines under a limit of four end the loop with an invalid line
    // and get no ellipsis.
    if (maxLines && lines.size() >= *maxLines) {
      more = true;
      break;
    }
    line.setLineWidth(width);
    lines.append(line);
  }
  layout->endLayout();
  const QFontMetricsF metrics(font);
  QList<LaidOutLine> result;
  double y = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QTextLine& line = lines[i];
    // Line offsets count into the layout's own string, so the pieces are cut from that and not
    // from the argument.
    QString piece = laidOut.mid(line.textStart(), line.textLength());
    piece.remove(QChar::LineSeparator);
    // The last kept line often fits the width by itself, and eliding alone would then leave it
    // unmarked. Adding the ellipsis first makes sure the cut shows.
    if (more && i == lines.size() - 1) piece = metrics.elidedText(piece + QStringLiteral("…"), Qt::ElideRight, width);
    result.append({piece.trimmed(), QPointF(0, y + line.ascent())});
    y += line.height();
  }
  *height = lines.isEmpty() ? metrics.height() : y;
  return result;
}

// Gives the offset from the area's left edge: a line of 60 in an area of 100 starts at 20 when
// centred and at 40 when right-aligned.
double alignedX(TextAlign align, double lineWidth, double area) {
  switch (align) {
    case TextAlign::left: return 0;
    case TextAlign::center: return (area - lineWidth) / 2;
    case TextAlign::right: return area - lineWidth;
  }
  return 0;
}

} // namespace

QString badgeTooltip(NodeBadge badge) {
  switch (badge) {
    case NodeBadge::note: return QStringLiteral("Has note — tap to view");
    case NodeBadge::link: return QStringLiteral("Has link — tap to open");
    case NodeBadge::ai: return QStringLiteral("Has AI contributions — tap to view");
  }
  return {};
}

NodeContentLayout layoutNodeContent(const MapNode& node, bool isRoot, bool hasAiBadge, QSizeF box,
                                    const QFont& baseFont) {
  const NodeStyle& style = node.style;
  NodeContentLayout out;
  out.box = box;
  const double fontSize = style.fontSize.value_or(isRoot ? 15 : 13);
  const double marginH = style.horizontalMargin.value_or(12);
  const double marginV = style.verticalMargin.value_or(6);
  const double border = style.borderWidth.value_or(1);
  out.textPixelSize = fontSize;
  out.textFont = nodeTextFont(baseFont, style, fontSize, isRoot);
  // Two below the text size, held within 9 to 11: 13 gives 11, 15 also gives 11, and 10 gives 9.
  out.detailFont = fontWithPixelSize(baseFont, std::clamp(fontSize - 2, 9.0, 11.0));
  out.detailFont.setItalic(true);
  out.chipFont = fontWithPixelSize(baseFont, 9);
  // A font size of 13 gives icons of 11.7; sizes above 20 stop at 18.
  out.iconSize = std::clamp(0.9 * fontSize, 10.0, 18.0);
  out.iconFont = fontWithPixelSize(baseFont, out.iconSize / 2);
  out.iconFont.setBold(true);

  // The body the content centres in: the callout's tail is below it.
  const double tail = style.shape == NodeShape::callout ? 8 : 0;
  const QRectF body(0, 0, box.width(), box.height() - tail);
  double contentWidth = box.width() - 2 * border - 2 * marginH;
  if (!isBoxShape(style.shape)) {
    const double innerHeight = box.height() - 2 * border - 2 * marginV;
    // The shape is given the box less its border; the horizontal margins come off the width it
    // returns.
    contentWidth = shapeInnerWidth(style.shape, box.width() - 2 * border, innerHeight + 2 * marginV) - 2 * marginH;
  }
  // Wide margins in a small box can leave nothing or less, and wrapping needs a positive width.
  contentWidth = std::max(contentWidth, 1.0);

  QList<NodeBadge> badges;
  if (node.noteHtml) badges.append(NodeBadge::note);
  if (node.link) badges.append(NodeBadge::link);
  if (hasAiBadge) badges.append(NodeBadge::ai);
  // All three badges reserve 16 + 14 + 14 = 44, which is what their row takes: a gap of 4, three
  // badges of 12 and two gaps of 2.
  const double badgeWidth = (node.noteHtml ? 16 : 0) + (node.link ? 14 : 0) + (hasAiBadge ? 14 : 0);
  const double textWidth = std::max(contentWidth - badgeWidth, 1.0);

  double y = 0;
  // At most the first five icons are shown.
  const QStringList icons = node.icons.mid(0, 5);
  const double cell = out.iconSize + 2;
  if (!icons.isEmpty()) {
    // Each cell is the icon plus 1 on either side. Two icons of 11.7 in a width of 100 take 27.4
    // and start at 36.3.
    double x = (contentWidth - cell * double(icons.size())) / 2;
    for (const QString& icon : icons) {
      out.icons.append({icon, QRectF(x + 1, y, out.iconSize, out.iconSize)});
      x += cell;
    }
    y += cell;
  }

  double textHeight = 0;
  const QString shownText = node.text.isEmpty() ? QStringLiteral("(untitled)") : node.text;
  // The root shows all its text; other nodes stop at four lines.
  out.textLines =
      wrapLines(shownText, out.textFont, textWidth, isRoot ? std::nullopt : std::optional<int>(4), &textHeight);
  const QFontMetricsF textMetrics(out.textFont);
  double widestLine = 0;
  for (LaidOutLine& line : out.textLines) {
    const double width = textMetrics.horizontalAdvance(line.text);
    widestLine = std::max(widestLine, width);
    line.baselineStart += QPointF(alignedX(style.textAlign, width, textWidth), y);
  }
  const double textBlockWidth = std::min(widestLine, textWidth);
  // Beside left-aligned text the badges follow the widest line. Centred or right-aligned text is
  // placed across the whole column, so there they start after the column's end.
  double badgeX = (style.textAlign == TextAlign::left ? textBlockWidth : textWidth) + 4;
  // Centres the badges on the first line, not on the whole text block.
  const double badgeY = y + std::min(textHeight, textMetrics.height()) / 2 - badgeSize / 2;
  for (NodeBadge badge : badges) {
    out.badges.append({badge, QRectF(badgeX, badgeY, badgeSize, badgeSize)});
    badgeX += badgeSize + 2;
  }
  y += textHeight;

  const QStringList chips = tagChips(node.tags);
  if (!chips.isEmpty()) {
    y += chipGap;
    const QFontMetricsF chipMetrics(out.chipFont);
    double x = 0;
    double rowHeight = 0;
    for (const QString& chip : chips) {
      // A long tag is capped so that the chip with its padding of 8 still fits the row.
      const double w = std::min(chipMetrics.horizontalAdvance(chip), std::max(contentWidth - 8, 1.0)) + 8;
      const double h = chipMetrics.height() + 2;
      // The `x > 0` test keeps a wide chip from wrapping out of an empty row. In a width of 100, a
      // chip of 60 puts the next at 63, so one of 50 would end at 113 and moves down.
      if (x > 0 && x + w > contentWidth) {
        y += rowHeight + chipRunGap;
        x = 0;
        rowHeight = 0;
      }
      out.chips.append({chip, QRectF(x, y, w, h)});
      x += w + chipGap;
      rowHeight = std::max(rowHeight, h);
    }
    y += rowHeight;
  }

  const QString detail = node.detailHtml ? htmlToPlainText(*node.detailHtml, true) : QString();
  if (!detail.isEmpty()) {
    y += 2;
    double detailHeight = 0;
    // Details use the full content width, since badges sit beside the main text only, and stop at
    // two lines.
    out.detailLines = wrapLines(detail, out.detailFont, contentWidth, 2, &detailHeight);
    for (LaidOutLine& line : out.detailLines) line.baselineStart += QPointF(0, y);
    y += detailHeight;
  }

  // Centre the block in the body; everything above was laid out from the block's top left.
  const QPointF origin(body.center().x() - contentWidth / 2, body.center().y() - y / 2);
  // Until this shift all rectangles and baselines are relative to the block, so a new kind of
  // content must be moved by `origin` as well.
  out.content = QRectF(origin, QSizeF(contentWidth, y));
  for (auto& icon : out.icons) icon.rect.translate(origin);
  for (auto& line : out.textLines) line.baselineStart += origin;
  for (auto& badge : out.badges) badge.rect.translate(origin);
  for (auto& chip : out.chips) chip.rect.translate(origin);
  for (auto& line : out.detailLines) line.baselineStart += origin;
  return out;
}

} // namespace corvane
