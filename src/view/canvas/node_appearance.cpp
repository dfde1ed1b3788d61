/*
 * Turns a node's own style, its branch colour, its analysis role and its current highlights into
 * the concrete colours, border and glow to paint. The background is settled first because the
 * default text colour is chosen against it. Border and glow each follow a fixed order of
 * precedence, in which the first highlight that applies wins. A constant table of analysis roles
 * supplies fills, icons and tags, and is also used to recognise a fill that came from a role.
 */
#include "view/canvas/node_appearance.h"

#include "view/canvas/analysis_marks.h"
#include "view/paint/hex_color.h"

#include <QHash>

namespace corvane {

namespace {

// Replaces the colour's alpha instead of scaling it, so any earlier transparency is lost.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(float(alpha));
  return color;
}

QColor blendOver(const QColor& top, double alpha, const QColor& bottom) {
  const auto mix = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
  return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                          float(mix(top.blueF(), bottom.blueF())));
}

bool isDark(const QColor& color) {
  const double luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
  return luminance < 0.5;
}

// The order is the precedence: a node that is both dragged and selected gets the drag glow only.
std::optional<NodeGlow> glowOf(const NodeHighlights& h, const CanvasTheme& theme) {
  if (h.dragged) return NodeGlow{withAlpha(theme.accent, 0.75), 5, 4};
  if (h.selected) return NodeGlow{withAlpha(theme.accent, 0.35), 2, 10};
  if (h.currentFindResult) return NodeGlow{withAlpha(QColor(0xFFB300), 0.55), 3, 12};
  if (h.findMatch || h.aiChanged) return NodeGlow{withAlpha(QColor(0xFFC107), 0.45), 2, 10};
  return std::nullopt;
}

} // namespace

namespace {

// One row per role of the codebase analysis: the colour its nodes are filled with, and the icons
// and tags that mark them.
struct AnalysisRole {
  QColor color;
  QStringList icons;
  QStringList tags;
};

// Built on the first call and never changed afterwards, so pointers to its entries stay valid for
// the rest of the run.
const QHash<QString, AnalysisRole>& analysisRoles() {
  static const QHash<QString, AnalysisRole> roles{
      {QStringLiteral("entrypoint"), {QColor(0x2E7D32), {QStringLiteral("flag")}, {QStringLiteral("entrypoint")}}},
      {QStringLiteral("service"), {QColor(0x1976D2), {}, {QStringLiteral("service")}}},
      {QStringLiteral("data"), {QColor(0x8E44AD), {}, {QStringLiteral("data")}}},
      {QStringLiteral("ui"), {QColor(0xC2185B), {}, {QStringLiteral("ui")}}},
      {QStringLiteral("config"), {QColor(0x6D6D6D), {}, {QStringLiteral("config")}}},
      {QStringLiteral("test"), {QColor(0x00796B), {QStringLiteral("checkmark")}, {QStringLiteral("test")}}},
      {QStringLiteral("external"), {QColor(0xA8550A), {QStringLiteral("link")}, {QStringLiteral("external")}}},
      {QStringLiteral("docs"), {QColor(0x5D6D7E), {QStringLiteral("bookmark")}, {QStringLiteral("docs")}}},
      {QStringLiteral("feature"), {QColor(0xC62828), {QStringLiteral("star")}, {QStringLiteral("feature")}}},
      {QStringLiteral("entity"), {QColor(0x5E6BC4), {}, {QStringLiteral("entity")}}},
  };
  return roles;
}

// Trimming and lower-casing let " Service " find "service". The result is null for an unknown name
// and otherwise points into the static table.
const AnalysisRole* analysisRoleNamed(const QString& role) {
  const auto found = analysisRoles().constFind(role.trimmed().toLower());
  return found == analysisRoles().cend() ? nullptr : &*found;
}

} // namespace

std::optional<QColor> analysisRoleColor(const QString& role) {
  const AnalysisRole* found = analysisRoleNamed(role);
  if (!found) return std::nullopt;
  return found->color;
}

std::optional<AnalysisRoleStyle> analysisRoleStyle(const QString& role) {
  const AnalysisRole* found = analysisRoleNamed(role);
  if (!found) return std::nullopt;
  AnalysisRoleStyle style;
  // The name comes out as lower-case hex digits, so it is upper-cased to give "#1976D2" for the
  // service role.
  style.style.backgroundColor = found->color.name(QColor::HexRgb).toUpper();
  style.style.color = QStringLiteral("#FFFFFF");
  style.icons = found->icons;
  style.tags = found->tags;
  return style;
}

QStringList analysisRoleNames() { return analysisRoles().keys(); }

NodeAppearance nodeAppearance(const MapNode& node, bool isRoot, const std::optional<QColor>& branchColor,
                              const NodeHighlights& highlights, const CanvasTheme& theme) {
  const NodeStyle& style = node.style;
  NodeAppearance look;
  const std::optional<QColor> styled = parseHexColor(style.backgroundColor);
  if (styled) {
    look.background = *styled;
    // Analysed nodes carry their role's colour; inside a coloured branch the branch wins.
    const auto role = node.attributeValue(analysis_attribute::role);
    const auto roleColor = role ? analysisRoleColor(*role) : std::nullopt;
    // The branch replaces the fill only while it still equals the role's colour; a node given
    // another fill keeps it. rgb() leaves alpha out of the comparison.
    if (branchColor && roleColor && roleColor->rgb() == styled->rgb()) look.background = *branchColor;
  } else if (isRoot) {
    look.background = theme.accent;
  } else {
    look.background = branchColor ? blendOver(*branchColor, 0.22, theme.surface) : theme.surface;
  }

  // An explicit text colour wins. Without one, a theme-based fill takes the theme's matching text
  // colour, and a styled fill gets black or white by the brightness of the final background, which
  // may be the branch colour by now.
  if (const auto color = parseHexColor(style.color))
    look.text = *color;
  else if (!styled)
    look.text = isRoot ? theme.onAccent : theme.onSurface;
  else
    look.text = isDark(look.background) ? QColor(Qt::white) : QColor(Qt::black);

  // Dragging has no case here: a node that is only dragged keeps its usual border colour and shows
  // the drag by its glow and extra width.
  if (highlights.selected)
    look.border = theme.accent;
  else if (highlights.currentFindResult)
    look.border = QColor(0xFFB300);
  else if (highlights.findMatch || highlights.aiChanged)
    look.border = QColor(0xFFC107);
  else if (const auto border = parseHexColor(style.borderColor))
    look.border = *border;
  else if (branchColor)
    look.border = *branchColor;
  else
    look.border = withAlpha(theme.outline, style.borderWidth ? 1.0 : 0.4);

  // Highlights widen the border by 1 in total, however many are on: an unset width becomes 2 when
  // the node is selected, and stays 2 if it is a find match as well.
  look.borderWidth = style.borderWidth.value_or(1) + (highlights.any() ? 1 : 0);
  look.glow = glowOf(highlights, theme);
  // Set even for a node without a cloud, where it is just the faint outline colour; an unreadable
  // cloud colour falls back to the same.
  look.cloud = node.cloud ? parseHexColor(node.cloud->color).value_or(withAlpha(theme.outline, 0.3))
                          : withAlpha(theme.outline, 0.3);
  return look;
}

} // namespace corvane
