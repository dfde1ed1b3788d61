#pragma once

#include <QString>

namespace corvane {

// Repairs the LaTeX habits of model replies: display math wrapped in \text inside display math
// is unwrapped, a doubled backslash before a parenthesis or bracket is halved, and \( .. \) that
// spans lines becomes display math.
QString normaliseLatex(const QString& text);

// Turns a formula into the subset the typesetter knows: array becomes matrix, tags, labels and
// numbering switches go, the numbered and multi-line environments become aligned, and a
// formula with line breaks but no environment is wrapped in aligned.
QString prepareTexForRenderer(const QString& tex);

} // namespace corvane
