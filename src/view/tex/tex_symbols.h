#pragma once

#include "view/tex/tex_node.h"

#include <QString>

#include <optional>

namespace corvane {

struct TexSymbol {
  QString glyph;
  TexAtom atom;
  TexFont font;
};

// Greek letters, relations, operators, arrows and other single symbols by command name.
std::optional<TexSymbol> texSymbol(const QString& command);

struct TexOperator {
  QString glyph;  // a glyph for \sum, the name for \lim
  bool limits;    // scripts above and below in display style
  bool isName;    // written upright as a word
};

std::optional<TexOperator> texOperator(const QString& command);

// The glyph of a delimiter written after \left, \right or \big: "(", "\{", "\langle", "." ...
std::optional<QString> texDelimiter(const QString& token);

struct TexAccent {
  QString glyph;
  bool wide;
  bool rule;  // drawn as a line (overline, bar over a wide formula)
};

std::optional<TexAccent> texAccent(const QString& command);

} // namespace corvane
