/*
 * Chains preparation, parsing and layout, and stops with nothing as soon as a step leaves nothing
 * to lay out.
 */
#include "view/tex/math_typesetter.h"

#include "app/log/log.h"
#include "view/latex_cleanup.h"
#include "view/tex/tex_parser.h"

namespace corvane {

std::optional<MathBox> BoxMathTypesetter::typeset(const QString& tex, MathStyle style, const QFont& font) const {
  const QString prepared = prepareTexForRenderer(tex);
  // A blank formula returns before the log line, so only failed parses are logged.
  if (prepared.trimmed().isEmpty()) return std::nullopt;
  const std::optional<TexFormula> formula = parseTex(prepared);
  if (!formula) {
    Log::debug(QStringLiteral("[render] formula shown as source"), {CharCountLogField(QStringLiteral("chars"), tex)});
    return std::nullopt;
  }
  return layoutFormula(*formula, style, font);
}

} // namespace corvane
