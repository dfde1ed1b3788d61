#pragma once

#include "view/tex/math_box.h"
#include "view/tex/tex_node.h"

#include <QFont>

namespace corvane {

// TeX's four styles: display, text, script and scriptscript.
enum class MathStyle { display = 0, text = 1, script = 2, scriptScript = 3 };

// Lays a parsed formula out in boxes with the fonts of `base` at its size: spacing between
// atoms, fractions, roots, scripts and limits, stretched delimiters and matrices follow TeX's
// rules closely enough for reading, not to the last point.
MathBox layoutFormula(const TexFormula& formula, MathStyle style, const QFont& base);

} // namespace corvane
