/*
 * Translates attribute text of a ".mm" file into the map's enums, numbers and icon names. The
 * functions share no changing state and none of them throws on bad input: the enum readers end in
 * a default that catches absent and unknown values alike, and the number and icon readers return
 * none. Callers can therefore pass an attribute straight in, present or not.
 */
#include "interchange/freeplane/freeplane_read_values.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace corvane {

namespace {

// An absent attribute becomes an empty string, which equals none of the names compared against and
// so ends at the caller's default.
QString lower(const std::optional<QString>& text) { return text ? text->toLower() : QString(); }
QString upper(const std::optional<QString>& text) { return text ? text->toUpper() : QString(); }

} // namespace

// Several file shapes share one map shape, so the mapping cannot be reversed from the result
// alone: "narrow_hexagon" and "diamond" both give diamond, while "wide_hexagon" gives hexagon.
NodeShape nodeShapeFromFreeplane(const std::optional<QString>& style) {
  const QString value = lower(style);
  if (value == u"oval") return NodeShape::oval;
  if (value == u"bubble" || value == u"round_rect") return NodeShape::roundRect;
  if (value == u"narrow_hexagon" || value == u"diamond") return NodeShape::diamond;
  if (value == u"wide_hexagon") return NodeShape::hexagon;
  return NodeShape::fork;
}

EdgeStyleType edgeStyleFromFreeplane(const std::optional<QString>& style) {
  const QString value = lower(style);
  if (value == u"bezier") return EdgeStyleType::bezier;
  if (value == u"sharp_linear" || value == u"sharp") return EdgeStyleType::sharp;
  if (value == u"hide_edge") return EdgeStyleType::hidden;
  return EdgeStyleType::linear;
}

// Mixed dots and dashes count as dashed, and an unknown name draws a solid line.
DashPattern dashFromFreeplane(const std::optional<QString>& dash) {
  const QString value = upper(dash);
  if (value == u"DASHES" || value == u"DOTS_AND_DASHES" || value == u"DASHED") return DashPattern::dashed;
  if (value == u"DISTANT_DOTS" || value == u"DOTTED") return DashPattern::dotted;
  if (value == u"CLOSE_DOTS") return DashPattern::closeDots;
  return DashPattern::solid;
}

DashPattern relationDashFromFreeplane(const std::optional<QString>& dash) {
  const QString trimmed = dash ? dash->trimmed() : QString();
  if (trimmed.isEmpty()) return DashPattern::solid;
  // Accepts whole numbers parted by white space and nothing else, so "3 3" is a length list while
  // "3,3" or "DOTTED" goes on to the name table.
  static const QRegularExpression lengths(QStringLiteral(R"(^\d+(\s+\d+)*$)"));
  if (!lengths.match(trimmed).hasMatch()) return dashFromFreeplane(trimmed);
  // Inner white space is reduced to single spaces before comparing, so "3   3" also means close
  // dots. Any other list, such as "10 5" or a lone "4", becomes dashed.
  const QString spaced = trimmed.simplified();
  if (spaced == u"3 3") return DashPattern::closeDots;
  if (spaced == u"2 7") return DashPattern::dotted;
  return DashPattern::dashed;
}

CloudShape cloudShapeFromFreeplane(const std::optional<QString>& shape) {
  const QString value = upper(shape);
  if (value == u"ROUND_RECT") return CloudShape::roundRect;
  if (value == u"RECT") return CloudShape::rect;
  if (value == u"STAR") return CloudShape::star;
  return CloudShape::arc;
}

TextAlign textAlignFromFreeplane(const std::optional<QString>& align) {
  const QString value = upper(align);
  if (value == u"CENTER") return TextAlign::center;
  if (value == u"RIGHT") return TextAlign::right;
  return TextAlign::left;
}

ArrowLinkShape relationShapeFromFreeplane(const std::optional<QString>& shape) {
  const QString value = upper(shape);
  if (value == u"LINE") return ArrowLinkShape::straight;
  if (value == u"LINEAR_PATH") return ArrowLinkShape::linearPath;
  return ArrowLinkShape::cubicCurve;
}

ArrowType arrowTypeFromFreeplane(const std::optional<QString>& arrow) {
  const QString value = upper(arrow);
  if (value == u"DEFAULT") return ArrowType::defaultArrow;
  if (value == u"CIRCLE") return ArrowType::circle;
  if (value == u"SQUARE") return ArrowType::square;
  return ArrowType::none;
}

PositionSide positionSideFromFreeplane(const std::optional<QString>& position) {
  // The comparison is exact, unlike the readers above that ignore case; an absent value gives
  // bottomOrRight.
  return position && (*position == u"top_or_left" || *position == u"left") ? PositionSide::topOrLeft : PositionSide::bottomOrRight;
}

std::optional<double> parseDecimal(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const double value = text->toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<qint64> parseInteger(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  // A fraction such as "1.5" or a number beyond 64 bits fails the conversion and gives none rather
  // than a rounded or clipped value.
  const qint64 value = text->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<double> parseFreeplaneLength(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  // The number needs a digit before any point and takes no exponent, so ".5" and "1e3" do not
  // match. The unit may be any run of letters.
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*(-?\d+(?:\.\d+)?)\s*([a-zA-Z]*)\s*$)"));
  const auto match = pattern.match(*text);
  if (!match.hasMatch()) return std::nullopt;
  const double value = match.captured(1).toDouble();
  // A very long run of digits matches the pattern but overflows to infinity, which is refused
  // here.
  if (!std::isfinite(value)) return std::nullopt;
  const QString unit = match.captured(2).toLower();
  // An inch is 72 points and 2.54 cm, so "10 mm" is 10 * 72 / 25.4, about 28.35. A unit not listed
  // here leaves the number as it stands.
  if (unit == u"cm") return value * 72 / 2.54;
  if (unit == u"mm") return value * 72 / 25.4;
  if (unit == u"in") return value * 72;
  return value;
}

std::optional<QString> freeplaneIconName(const QString& builtin) {
  // Built once, on the first call. Keys must be lower case, because the lookup lowers the name it
  // is given and a key with a capital would never be found.
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    const auto add = [&t](std::initializer_list<const char*> names, const char* icon) {
      for (const char* name : names) t.insert(QString::fromLatin1(name), QString::fromLatin1(icon));
    };
    add({"yes", "button_ok"}, "checkmark");
    add({"messagebox_warning", "dialog-warning"}, "warning");
    add({"help"}, "help");
    add({"idea"}, "idea");
    add({"flag"}, "flag");
    add({"forward", "back"}, "link");
    add({"negative", "button_cancel", "clanbomber"}, "stop");
    add({"password", "kaddressbook", "bookmark"}, "bookmark");
    add({"very_positive", "positive"}, "thumbs_up");
    add({"neutral", "very_negative", "broken-line"}, "thumbs_down");
    add({"star"}, "star");
    add({"important"}, "important");
    add({"coffee"}, "coffee");
    // Covers "full-1" to "full-9", so "full-3" gives "priority_3" and "full-10" has no icon.
    for (int level = 1; level <= 9; ++level) t.insert(QStringLiteral("full-%1").arg(level), QStringLiteral("priority_%1").arg(level));
    return t;
  }();
  const auto it = table.constFind(builtin.toLower());
  if (it == table.constEnd()) return std::nullopt;
  return *it;
}

} // namespace corvane
