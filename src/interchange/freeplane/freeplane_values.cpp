/*
 * Translates the map's enums, icon names, ids, links and numbers into the attribute text of a
 * Freeplane file. Where a function returns an optional, none tells the caller to write nothing,
 * either because the value is the format's default or because no counterpart exists; the functions
 * that return a plain string give the caller something to write in each case. No call depends on
 * an earlier one: the only stored data are constants built on first use. The id and link functions
 * belong together, since a link finds its node only when both spell the id alike.
 */
#include "interchange/freeplane/freeplane_values.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>

namespace corvane {

// Bubble, roundRect and callout share one STYLE value, so the attribute alone cannot tell a reader
// which of the three the map had.
std::optional<QString> freeplaneNodeStyle(NodeShape shape) {
  switch (shape) {
    case NodeShape::fork: return std::nullopt;
    case NodeShape::oval: return QStringLiteral("oval");
    case NodeShape::bubble:
    case NodeShape::roundRect:
    case NodeShape::callout: return QStringLiteral("bubble");
    case NodeShape::diamond: return QStringLiteral("narrow_hexagon");
    case NodeShape::parallelogram: return QStringLiteral("rectangle");
    case NodeShape::hexagon: return QStringLiteral("wide_hexagon");
  }
  // The switch has no default, which lets a compiler warn when a new shape is left out; this
  // return covers a value outside the enumerators.
  return std::nullopt;
}

std::optional<QString> freeplaneBorderDash(DashPattern dash) {
  switch (dash) {
    case DashPattern::solid: return std::nullopt;
    case DashPattern::dashed: return QStringLiteral("DASHES");
    case DashPattern::dotted: return QStringLiteral("DISTANT_DOTS");
    case DashPattern::closeDots: return QStringLiteral("CLOSE_DOTS");
  }
  return std::nullopt;
}

// Arrow links spell a dash as numbers where borders and edges use a name, so the two tables cannot
// be merged: dashed is "7 7" here and "DASHES" there.
std::optional<QString> freeplaneArrowLinkDash(DashPattern dash) {
  switch (dash) {
    case DashPattern::solid: return std::nullopt;
    case DashPattern::dashed: return QStringLiteral("7 7");
    case DashPattern::dotted: return QStringLiteral("2 7");
    case DashPattern::closeDots: return QStringLiteral("3 3");
  }
  return std::nullopt;
}

QString freeplaneEdgeStyle(EdgeStyleType style) {
  switch (style) {
    case EdgeStyleType::linear: return QStringLiteral("linear");
    case EdgeStyleType::bezier: return QStringLiteral("bezier");
    case EdgeStyleType::sharp: return QStringLiteral("sharp_linear");
    case EdgeStyleType::hidden: return QStringLiteral("hide_edge");
  }
  return QStringLiteral("bezier");
}

QString freeplaneCloudShape(CloudShape shape) {
  switch (shape) {
    case CloudShape::arc: return QStringLiteral("ARC");
    case CloudShape::roundRect: return QStringLiteral("ROUND_RECT");
    case CloudShape::rect: return QStringLiteral("RECT");
    case CloudShape::star: return QStringLiteral("STAR");
  }
  return QStringLiteral("ARC");
}

QString freeplaneArrowLinkShape(ArrowLinkShape shape) {
  switch (shape) {
    case ArrowLinkShape::cubicCurve: return QStringLiteral("CUBIC_CURVE");
    case ArrowLinkShape::straight: return QStringLiteral("LINE");
    case ArrowLinkShape::linearPath: return QStringLiteral("LINEAR_PATH");
  }
  return QStringLiteral("CUBIC_CURVE");
}

// Circle and square ends have no Freeplane form; they travel in the app data.
QString freeplaneArrowType(ArrowType type) {
  // One value stands for each arrowhead that is not none.
  return type == ArrowType::none ? QStringLiteral("NONE") : QStringLiteral("DEFAULT");
}

std::optional<QString> freeplaneTextAlign(TextAlign align) {
  switch (align) {
    case TextAlign::left: return std::nullopt;
    case TextAlign::center: return QStringLiteral("CENTER");
    case TextAlign::right: return QStringLiteral("RIGHT");
  }
  return std::nullopt;
}

QString freeplanePosition(PositionSide side) {
  return side == PositionSide::topOrLeft ? QStringLiteral("top_or_left") : QStringLiteral("bottom_or_right");
}

// The table is built once, on the first call. A name that is not in it gives none, and the writer
// then adds no icon element.
std::optional<QString> freeplaneBuiltinIcon(const QString& icon) {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t{
        {QStringLiteral("checkmark"), QStringLiteral("button_ok")},
        {QStringLiteral("warning"), QStringLiteral("messagebox_warning")},
        {QStringLiteral("help"), QStringLiteral("help")},
        {QStringLiteral("idea"), QStringLiteral("idea")},
        {QStringLiteral("flag"), QStringLiteral("flag")},
        {QStringLiteral("link"), QStringLiteral("forward")},
        {QStringLiteral("stop"), QStringLiteral("button_cancel")},
        {QStringLiteral("bookmark"), QStringLiteral("bookmark")},
        {QStringLiteral("thumbs_up"), QStringLiteral("positive")},
        // "negative" would read back as another icon; the reader maps "neutral" to thumbs_down.
        {QStringLiteral("thumbs_down"), QStringLiteral("neutral")},
        {QStringLiteral("star"), QStringLiteral("star")},
        {QStringLiteral("important"), QStringLiteral("important")},
        {QStringLiteral("coffee"), QStringLiteral("coffee")},
    };
    // Adds priority_1 as full-1 up to priority_9 as full-9; priority_10 is not in the table and
    // gives none.
    for (int level = 1; level <= 9; ++level)
      t.insert(QStringLiteral("priority_%1").arg(level), QStringLiteral("full-%1").arg(level));
    return t;
  }();
  const auto it = table.constFind(icon);
  if (it == table.constEnd()) return std::nullopt;
  return *it;
}

QString freeplaneNodeId(const QString& id) {
  QString out = QStringLiteral("ID_");
  // The 3 is the length of "ID_"; each input unit gives exactly one output unit.
  out.reserve(id.size() + 3);
  for (const QChar c : id) {
    const char16_t unit = c.unicode();
    // The ranges are spelled out because QChar's own letter test also accepts letters outside
    // ASCII. "a-b" becomes "ID_a_b", and a character stored as a surrogate pair becomes two
    // underscores.
    const bool kept = (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9') ||
                      unit == u'_';
    out += kept ? c : QChar(u'_');
  }
  return out;
}

QString freeplaneLink(const QString& link, const QSet<QString>& sheetNodeIds) {
  static const QString prefix = QStringLiteral("node:");
  if (!link.startsWith(prefix)) return link;
  const QString target = link.mid(prefix.size());
  // With "n1" in the set, "node:n1" becomes "#ID_n1"; without it the text stays "node:n1".
  return sheetNodeIds.contains(target) ? QStringLiteral("#") + freeplaneNodeId(target) : link;
}

QString formatFreeplaneNumber(double value) {
  if (value == 0) return QStringLiteral("0");  // also -0
  // The fixed form without a precision is the shortest plain decimal that reads back exactly,
  // and integral values come out without a fraction.
  std::array<char, 400> buffer{};
  // The largest double has 309 digits and the smallest need fewer than 340 characters in fixed
  // form, so the buffer has room. The result has no terminating zero; its length comes from ptr.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

} // namespace corvane
