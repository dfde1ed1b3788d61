/*
 * Works out the outer size of a node's box from its text, badges, icons, tags, detail and style.
 * measure first looks for a known size, by node id and then by signature, and lays the texts out
 * only when none fits. measureContent stacks the parts and adds margins and border, and measureBox
 * fits the result into shapes that need more room than a rectangle. The signature has to cover
 * each node input that these two read, or a node would get the size of a different one.
 */
#include "model/node_measurer.h"

#include "model/html_subset_text.h"
#include "model/node_shape_factors.h"
#include "model/text_layout.h"

#include <algorithm>

namespace corvane {

namespace {

constexpr double defaultMaxWidth = 200;
constexpr double rootMinMaxWidth = 320;
constexpr double minNodeWidth = 40;
constexpr double minNodeHeight = 28;
constexpr double chipGap = 3;

// Clamps like std::clamp but lets the upper bound win when a style's maximum width lies below
// the node's minimum, instead of leaving the result undefined.
double clampUpperWins(double value, double lower, double upper) { return std::min(std::max(value, lower), upper); }

// Decimal digits written straight into the key: the signature is built for every node of every
// layout, so it avoids a temporary string per number.
void appendInteger(QString& key, qint64 value) {
  // 24 characters are enough for the 19 digits a qint64 can have. Digits come out lowest first, so
  // 305 is stored as 5, 0, 3 and read backwards below; the do loop makes zero yield one digit. The
  // value must not be negative, which holds for the sizes passed here.
  char digits[24];
  int length = 0;
  do {
    digits[length++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (length > 0) key += QLatin1Char(digits[--length]);
}

// Each variable-length part carries its length, so no choice of texts can make two different
// nodes render the same key.
void appendTextPart(QString& key, const QString& text) {
  // The tags "a b" and "c" give "3:a b 1:c ", while "a" and "b c" give "1:a 3:b c ".
  appendInteger(key, text.size());
  key += QLatin1Char(':');
  key += text;
  key += QLatin1Char(' ');
}

// Only for parts that contain no space themselves, such as flags and numbers, because the space
// alone marks their end.
void appendToken(QString& key, const QString& token) {
  key += token;
  key += QLatin1Char(' ');
}

QString flagText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The shortest form that reads back as the same double, so different numbers get different texts.
// An unset value stays distinct from a set one that equals the default; such nodes merely use
// separate cache entries.
QString numberText(const std::optional<double>& value) {
  return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
}

struct TagRows {
  double widest = 0;
  double height = 0;  // the rows' heights with their gaps
};

// Fills rows from left to right and starts a new one when the next chip does not fit. With a limit
// of 150, chips of 60, 70 and 80 give a first row of 60 + 3 + 70 = 133 and a second of 80, so the
// widest is 133.
TagRows layoutTagRows(const QStringList& tags, const QFont& chipFont, double rowLimit) {
  // The 8 is added back around each chip's text below. The floor of 1 keeps the layout limit
  // positive for very narrow nodes.
  const double chipTextLimit = std::max(rowLimit - 8, 1.0);
  TagRows rows;
  double rowWidth = 0;
  double rowHeight = 0;
  bool rowHasChip = false;
  int rowCount = 1;
  for (const QString& chip : tagChips(tags)) {
    const auto text = layoutTextPainter(std::nullopt, chipFont, chip, chipTextLimit);
    const double chipWidth = (text ? text->width() : 5.0 * double(chip.size())) + 8;
    const double chipHeight = (text ? text->height() : 11.0) + 2;
    // The first chip of a row is placed whatever its width, so an overlong chip does not leave an
    // empty row before it.
    if (rowHasChip && rowWidth + chipGap + chipWidth > rowLimit) {
      rows.widest = std::max(rows.widest, rowWidth);
      rows.height += rowHeight;
      ++rowCount;
      rowWidth = 0;
      rowHeight = 0;
      rowHasChip = false;
    }
    rowWidth += (rowHasChip ? chipGap : 0) + chipWidth;
    rowHeight = std::max(rowHeight, chipHeight);
    rowHasChip = true;
  }
  rows.widest = std::max(rows.widest, rowWidth);
  // The last row is still open when the loop ends and is added here, along with one gap above the
  // rows and 2 between them. Two rows of 13 give 26 + 3 + 2 = 31.
  rows.height += rowHeight + chipGap + 2.0 * (rowCount - 1);
  return rows;
}

} // namespace

// The root is bold whatever its style says. The caller resolves the font size, as its default
// differs for the root.
QFont nodeTextFont(QFont base, const NodeStyle& style, double fontSize, bool isRoot) {
  QFont font = fontWithPixelSize(std::move(base), fontSize);
  font.setWeight(style.bold || isRoot ? QFont::Bold : QFont::Normal);
  font.setItalic(style.italic);
  if (style.fontFamily) font.setFamily(*style.fontFamily);
  return font;
}

// Five tags give the first three and "+2"; three or fewer are returned unchanged.
QStringList tagChips(const QStringList& tags) {
  QStringList chips = tags.mid(0, 3);
  if (tags.size() > 3) chips.append(QLatin1Char('+') + QString::number(tags.size() - 3));
  return chips;
}

NodeMeasurer::NodeMeasurer(QFont baseTextStyle, QSet<QString> badgeNodeIds, QHash<QString, ReportedNodeSize> presetSizes)
    : baseTextStyle_(std::move(baseTextStyle)),
      badgeNodeIds_(std::move(badgeNodeIds)),
      presetSizes_(std::move(presetSizes)) {}

NodeMeasurer NodeMeasurer::withMoreBadges(const QSet<QString>& moreBadgeNodeIds) const {
  NodeMeasurer copy(baseTextStyle_, badgeNodeIds_ + moreBadgeNodeIds, presetSizes_);
  // Signatures and kept sizes both record whether the node showed the badge, so every size known
  // here stays true there: the copy starts warm.
  copy.cache_ = cache_;
  // The order list must travel with the cache, because trimming finds the entries to remove only
  // through it.
  copy.cacheOrder_ = cacheOrder_;
  copy.keepsSizesById_ = keepsSizesById_;
  copy.keptSizes_ = keptSizes_;
  return copy;
}

// Built on the first call and shared by all callers, so a size cached for one is reused for the
// others.
NodeMeasurer& NodeMeasurer::defaultInstance() {
  static NodeMeasurer instance;
  return instance;
}

namespace {

// Whether two versions of a node agree on every input of its signature but the root and badge flags.
bool sameMeasuredInputs(const MapNode& a, const MapNode& b) {
  const NodeStyle& x = a.style;
  const NodeStyle& y = b.style;
  return a.text == b.text && a.detailHtml.value_or(QString()) == b.detailHtml.value_or(QString()) &&
         a.icons.size() == b.icons.size() && a.tags == b.tags && a.noteHtml.has_value() == b.noteHtml.has_value() &&
         a.link.has_value() == b.link.has_value() && x.fontSize == y.fontSize && x.fontFamily == y.fontFamily &&
         x.bold == y.bold && x.italic == y.italic && x.maxWidth == y.maxWidth &&
         x.horizontalMargin == y.horizontalMargin && x.verticalMargin == y.verticalMargin &&
         x.borderWidth == y.borderWidth && x.shape == y.shape;
}

} // namespace

// Compares fields directly, which spares building a signature for an unchanged node. The badge is
// checked against the current set because withMoreBadges hands on sizes kept before a node gained
// its badge; those no longer match and are looked up afresh.
std::optional<QSizeF> NodeMeasurer::keptSize(const MapNode& node, bool isRoot) const {
  if (!keepsSizesById_) return std::nullopt;
  const auto kept = keptSizes_.constFind(node.id);
  if (kept != keptSizes_.cend() && kept->isRoot == isRoot && kept->badge == badgeNodeIds_.contains(node.id) &&
      sameMeasuredInputs(kept->node, node))
    return kept->size;
  return std::nullopt;
}

QSizeF NodeMeasurer::measure(const MapNode& node, bool isRoot) {
  if (const std::optional<QSizeF> kept = keptSize(node, isRoot)) return *kept;
  const QString key = signature(node, isRoot);
  // A preset counts only while the node still has the signature it was reported with; after an
  // edit the node is measured here instead.
  if (const auto preset = presetSizes_.constFind(node.id); preset != presetSizes_.cend() && preset->signature == key)
    return preset->size;
  QSizeF size;
  if (const auto cached = cache_.constFind(key); cached != cache_.cend()) {
    size = *cached;
  } else {
    size = measureBox(node, isRoot);
    ++freshMeasures_;
    // A full cache drops its oldest insertions in one batch, so trimming does not happen on every
    // new entry. A hit does not renew an entry's age.
    if (cache_.size() >= cacheLimit) {
      for (qsizetype i = 0; i < cacheTrim && !cacheOrder_.empty(); ++i) {
        cache_.remove(cacheOrder_.front());
        cacheOrder_.pop_front();
      }
    }
    cache_.insert(key, size);
    // Reached only after a miss, so each cached key stands in the order list once.
    cacheOrder_.push_back(key);
  }
  if (keepsSizesById_) keptSizes_.insert(node.id, {node, isRoot, badgeNodeIds_.contains(node.id), size});
  return size;
}

// The base font is not part of the key, so keys can be shared only between measurers with the same
// one, as withMoreBadges does. Icons count by number alone, since only their number affects the
// size. aiBadge, when given, replaces the lookup in the badge set.
QString NodeMeasurer::signature(const MapNode& node, bool isRoot, std::optional<bool> aiBadge) const {
  const NodeStyle& style = node.style;
  QString key;
  key.reserve(96 + node.text.size() + (node.detailHtml ? node.detailHtml->size() : 0));
  appendToken(key, isRoot ? QStringLiteral("r") : QStringLiteral("n"));
  appendTextPart(key, node.text);
  appendTextPart(key, node.detailHtml.value_or(QString()));
  appendInteger(key, node.icons.size());
  key += QLatin1Char(' ');
  appendInteger(key, node.tags.size());
  key += QLatin1Char(' ');
  for (const QString& tag : node.tags) appendTextPart(key, tag);
  appendToken(key, flagText(node.noteHtml.has_value()));
  appendToken(key, flagText(node.link.has_value()));
  appendToken(key, flagText(aiBadge.value_or(badgeNodeIds_.contains(node.id))));
  appendToken(key, numberText(style.fontSize));
  if (style.fontFamily) {
    appendTextPart(key, *style.fontFamily);
  } else {
    appendToken(key, QStringLiteral("null"));
  }
  appendToken(key, flagText(style.bold));
  appendToken(key, flagText(style.italic));
  appendToken(key, numberText(style.maxWidth));
  appendToken(key, numberText(style.horizontalMargin));
  appendToken(key, numberText(style.verticalMargin));
  appendToken(key, numberText(style.borderWidth));
  key += enumName(style.shape);
  return key;
}

QSizeF NodeMeasurer::measureBox(const MapNode& node, bool isRoot) const {
  const NodeStyle& style = node.style;
  double maxWidth = style.maxWidth.value_or(defaultMaxWidth);
  // A root with a maximum of 250 gets 320, one with 400 keeps it.
  if (isRoot) maxWidth = std::max(maxWidth, rootMinMaxWidth);
  if (style.shape == NodeShape::fork || style.shape == NodeShape::bubble || style.shape == NodeShape::roundRect)
    return measureContent(node, isRoot, maxWidth);

  const double border = style.borderWidth.value_or(1);
  // The content with its margins but without the border, at an inner width of x.
  const auto content = [&](double x) {
    // measureContent expects an outer width and returns an outer size, so the border is added
    // going in and taken off coming out. The last argument turns off the minimum size, which
    // applies to the finished shape and not to its content.
    const QSizeF s = measureContent(node, isRoot, x + 2 * border, true);
    return QSizeF(s.width() - 2 * border, s.height() - 2 * border);
  };
  // The content height is not known before the first layout, so the first width is taken for a
  // height of 0.
  QSizeF c = content(shapeInnerWidth(style.shape, maxWidth - 2 * border, 0));
  // A slanted outline narrows as the content grows taller, so the text may have to wrap again.
  const double narrower = shapeInnerWidth(style.shape, maxWidth - 2 * border, c.height());
  if (narrower < c.width()) c = content(narrower);
  const QSizeF outer = shapeOuterSize(style.shape, c);
  // The minimums skipped for the content are applied here, once the shape and border are included.
  return {std::max(outer.width() + 2 * border, minNodeWidth), std::max(outer.height() + 2 * border, minNodeHeight)};
}

QSizeF NodeMeasurer::measureContent(const MapNode& node, bool isRoot, double maxOuterWidth, bool contentOnly) const {
  const NodeStyle& style = node.style;
  const double fontSize = style.fontSize.value_or(isRoot ? 15 : 13);
  const double marginH = style.horizontalMargin.value_or(12);
  const double marginV = style.verticalMargin.value_or(6);
  const double border = style.borderWidth.value_or(1);
  // The badges stand beside the text: a node with a note and a link reserves 16 + 14 = 30. With
  // the default width of 200, margins of 12 and a border of 1, the inner width is 174 and the text
  // gets 144.
  const double badgeWidth = (node.noteHtml ? 16 : 0) + (node.link ? 14 : 0) + (badgeNodeIds_.contains(node.id) ? 14 : 0);
  const double innerWidth = maxOuterWidth - 2 * marginH - 2 * border;
  const double textLimit = std::max(innerWidth - badgeWidth, 1.0);

  const QFont font = nodeTextFont(baseTextStyle_, style, fontSize, isRoot);
  // An empty node is measured with this placeholder, so its box has room for it.
  const QString shownText = node.text.isEmpty() ? QStringLiteral("(untitled)") : node.text;
  const auto text = layoutTextPainter(isRoot ? std::nullopt : std::optional<int>(4), font, shownText, textLimit);
  double width = (text ? text->width() : estimateTextWidth(node.text)) + badgeWidth;
  double height = text ? text->height() : 1.4 * fontSize;

  if (!node.icons.isEmpty()) {
    // At font size 13 a cell is 11.7 + 2 = 13.7. At most five icons count towards the width, so
    // seven need 68.5, and they add one row of height however many there are.
    const double cell = std::clamp(0.9 * fontSize, 10.0, 18.0) + 2;
    width = std::max(width, double(std::min<qsizetype>(node.icons.size(), 5)) * cell);
    height += cell;
  }

  if (!node.tags.isEmpty()) {
    // Tags and detail lie below the text, so they may use the full inner width without giving up
    // room for the badges.
    const TagRows rows = layoutTagRows(node.tags, fontWithPixelSize(baseTextStyle_, 9), std::max(innerWidth, 1.0));
    width = std::max(width, rows.widest);
    height += rows.height;
  }

  if (node.detailHtml && !node.detailHtml->isEmpty()) {
    const QString detail = htmlToPlainText(*node.detailHtml, true);
    // Markup without any text leaves nothing to show and must not add height.
    if (!detail.isEmpty()) {
      // Two below the node's size but within 9 to 11, so 13 gives 11 and 10 gives 9.
      const double detailSize = std::clamp(fontSize - 2, 9.0, 11.0);
      QFont detailFont = fontWithPixelSize(baseTextStyle_, detailSize);
      detailFont.setItalic(true);
      const auto laidOut = layoutTextPainter(2, detailFont, detail, std::max(innerWidth, 1.0));
      if (laidOut) width = std::max(width, laidOut->width());
      height += (laidOut ? laidOut->height() : 1.4 * detailSize) + 2;
    }
  }

  const double outerWidth = width + 2 * marginH + 2 * border;
  const double outerHeight = height + 2 * marginV + 2 * border;
  // The content of a shaped node may be smaller than the minimum box, but its width still stays
  // within the limit it was given.
  if (contentOnly) return {clampUpperWins(outerWidth, 0, maxOuterWidth), outerHeight};
  return {clampUpperWins(outerWidth, minNodeWidth, maxOuterWidth), std::max(outerHeight, minNodeHeight)};
}

} // namespace corvane
