#pragma once

#include "view/tex/tex_node.h"

#include <QString>

#include <optional>

namespace corvane {

// Parses the TeX math the typesetter knows. Anything else (an unknown command or environment,
// unbalanced braces, a double script, a macro that expands more than 1000 times) gives nothing,
// and the caller shows the source instead. \dddot and \ddddot are macros over \overset.
std::optional<TexFormula> parseTex(const QString& tex);

} // namespace corvane
