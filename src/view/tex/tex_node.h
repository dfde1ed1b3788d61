#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// How an atom spaces against its neighbours, as in TeX.
enum class TexAtom { ord, op, bin, rel, open, close, punct, inner };

enum class TexFont { italic, roman, bold, boldItalic, blackboard, calligraphic, fraktur, sans, mono };

struct TexNode;
using TexList = std::vector<TexNode>;

// One parsed element of a formula.
struct TexNode {
  enum class Kind {
    symbol,     // text: the glyphs, in `font`
    text,       // \text and friends: upright text with its spaces
    group,      // body
    fraction,   // body: numerator, second: denominator; hasBar false for \binom
    root,       // body: radicand, second: index (may be empty)
    scripts,    // nucleus: body (one node); sub and sup when present
    bigOperator,  // text: the operator glyph or name; limits: scripts above and below in display
    accent,     // text: accent glyph; body: the accented formula; wide: stretch over it
    overUnder,  // body: base; second: the formula above (over) or below (under)
    space,      // amount in mu (negative for \!)
    delimited,  // text: left delimiter, right: right delimiter ("." for none), body
    sizedDelimiter,  // text: the delimiter; scale: its size step
    matrix,     // rows of cells; environment decides delimiters and alignment
    styleChange,  // style: switches the style for the rest of its list
  };
  Kind kind = Kind::symbol;
  TexAtom atom = TexAtom::ord;
  TexFont font = TexFont::italic;
  QString text;
  QString right;
  TexList body;
  TexList second;
  std::optional<TexList> sub;
  std::optional<TexList> sup;
  bool hasBar = true;
  bool limits = false;
  bool wide = false;
  bool over = true;
  double amount = 0;
  int scale = 0;
  int style = -1;  // 0 display, 1 text, 2 script, 3 scriptscript; for styleChange and \dfrac
  QString environment;
  std::vector<std::vector<TexList>> rows;
};

struct TexFormula {
  TexList body;
};

} // namespace corvane
