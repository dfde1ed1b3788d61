#pragma once

#include <QString>

#include <array>
#include <span>

namespace corvane {

// Every enumeration of the map travels by the names of its values; a name that matches no value
// reads as a fixed fallback instead of failing, so a file written by a newer version still opens.

enum class NodeShape { fork, oval, bubble, roundRect, diamond, parallelogram, hexagon, callout };
enum class DashPattern { solid, dashed, dotted, closeDots };
enum class TextAlign { left, center, right };
enum class EdgeStyleType { linear, bezier, sharp, hidden };
enum class ArrowLinkShape { cubicCurve, straight, linearPath };
enum class ArrowType { none, defaultArrow, circle, square };
enum class CloudShape { arc, roundRect, rect, star };
enum class NodeType { normal, callout, summary, floating };
enum class PositionSide { topOrLeft, bottomOrRight };
enum class SourceFormat { freeplane, xmind, native };

// The type name and the value names, in declaration order.
template <typename E>
struct EnumNames;

#define CORVANE_ENUM_NAMES(Type, ...)                                                   \
  template <>                                                                           \
  struct EnumNames<Type> {                                                              \
    static constexpr const char* typeName = #Type;                                      \
    static constexpr auto values = std::to_array<const char*>({__VA_ARGS__});           \
  };

CORVANE_ENUM_NAMES(NodeShape, "fork", "oval", "bubble", "roundRect", "diamond", "parallelogram", "hexagon", "callout")
CORVANE_ENUM_NAMES(DashPattern, "solid", "dashed", "dotted", "closeDots")
CORVANE_ENUM_NAMES(TextAlign, "left", "center", "right")
CORVANE_ENUM_NAMES(EdgeStyleType, "linear", "bezier", "sharp", "hidden")
CORVANE_ENUM_NAMES(ArrowLinkShape, "cubicCurve", "straight", "linearPath")
CORVANE_ENUM_NAMES(ArrowType, "none", "defaultArrow", "circle", "square")
CORVANE_ENUM_NAMES(CloudShape, "arc", "roundRect", "rect", "star")
CORVANE_ENUM_NAMES(NodeType, "normal", "callout", "summary", "floating")
CORVANE_ENUM_NAMES(PositionSide, "topOrLeft", "bottomOrRight")
CORVANE_ENUM_NAMES(SourceFormat, "freeplane", "xmind", "native")

#undef CORVANE_ENUM_NAMES

template <typename E>
concept MapEnum = requires { EnumNames<E>::values; };

// The value's name, as stored and as written in JSON.
template <MapEnum E>
QString enumName(E value) {
  return QString::fromLatin1(EnumNames<E>::values[static_cast<size_t>(value)]);
}

// The form used in diagnostic texts: the type name, a point and the value name.
template <MapEnum E>
QString enumText(E value) {
  return QString::fromLatin1(EnumNames<E>::typeName) + QLatin1Char('.') + enumName(value);
}

// The value whose name equals `name` exactly, or `fallback`.
template <MapEnum E>
E enumFromName(const QString& name, E fallback) {
  const auto& names = EnumNames<E>::values;
  for (size_t i = 0; i < names.size(); ++i) {
    if (name == QLatin1String(names[i])) return static_cast<E>(i);
  }
  return fallback;
}

} // namespace corvane
