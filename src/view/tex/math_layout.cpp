/*
 * Turns a parsed formula into one box of positioned glyphs, rules and strokes. list lays out a row
 * of nodes and node sends each one to the builder for its kind; the builders call list again for
 * their parts, so the nesting of the formula becomes recursion. The style number, 0 for display
 * down to 3 for the smallest scripts, is handed down as an argument and picks the font size, from
 * which gaps and shifts are derived. Boxes are returned by value with their origin on the
 * baseline, y growing downwards, so raising a part means a negative offset.
 */
#include "view/tex/math_layout.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// Style sizes as fractions of the surrounding size.
constexpr qreal kStyleScale[] = {1.0, 1.0, 0.7, 0.5};

// The ink of a text from its outlines: the font engine's tight bounds are unreliable for
// spacing accents, which sit far above the baseline.
QRectF inkBounds(const QString& text, const QFont& font) {
  static QHash<QString, QRectF> cache;
  // The font's key covers its size and face, so the same text in two styles gets two entries.
  const QString key = font.key() + QLatin1Char('|') + text;
  if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QPainterPath path;
  path.addText(QPointF(0, 0), font, text);
  const QRectF bounds = path.boundingRect();
  cache.insert(key, bounds);
  return bounds;
}

int scriptStyle(int style) { return style <= 1 ? 2 : 3; }
int fractionStyle(int style) { return std::min(style + 1, 3); }

QString mapAlphabet(const QString& text, TexFont font) {
  // Blackboard, calligraphic and fraktur letters live in the mathematical alphanumeric block;
  // a few capitals sit in the letter-like symbols instead.
  char32_t base = 0;
  switch (font) {
    case TexFont::blackboard: base = 0x1D538; break;
    case TexFont::calligraphic: base = 0x1D49C; break;
    case TexFont::fraktur: base = 0x1D504; break;
    default: return text;
  }
  static const QHash<QPair<int, QChar>, char32_t> holes = {
      {{0, QLatin1Char('C')}, 0x2102}, {{0, QLatin1Char('H')}, 0x210D}, {{0, QLatin1Char('N')}, 0x2115},
      {{0, QLatin1Char('P')}, 0x2119}, {{0, QLatin1Char('Q')}, 0x211A}, {{0, QLatin1Char('R')}, 0x211D},
      {{0, QLatin1Char('Z')}, 0x2124}, {{1, QLatin1Char('B')}, 0x212C}, {{1, QLatin1Char('E')}, 0x2130},
      {{1, QLatin1Char('F')}, 0x2131}, {{1, QLatin1Char('H')}, 0x210B}, {{1, QLatin1Char('I')}, 0x2110},
      {{1, QLatin1Char('L')}, 0x2112}, {{1, QLatin1Char('M')}, 0x2133}, {{1, QLatin1Char('R')}, 0x211B},
      {{2, QLatin1Char('C')}, 0x212D}, {{2, QLatin1Char('H')}, 0x210C}, {{2, QLatin1Char('I')}, 0x2111},
      {{2, QLatin1Char('R')}, 0x211C}, {{2, QLatin1Char('Z')}, 0x2128},
  };
  const int alphabet = font == TexFont::blackboard ? 0 : font == TexFont::calligraphic ? 1 : 2;
  QString out;
  for (QChar c : text) {
    if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && !(c >= QLatin1Char('a') && c <= QLatin1Char('z'))) {
      out += c;
      continue;
    }
    char32_t code = holes.value({alphabet, c}, 0);
    // Capitals take the first 26 places and small letters the next 26: blackboard "b" is 0x1D538 +
    // 26 + 1 = 0x1D553.
    if (code == 0)
      code = base + (c.isUpper() ? c.unicode() - 'A' : 26 + c.unicode() - 'a');
    out += QString::fromUcs4(&code, 1);
  }
  return out;
}

class Layout {
 public:
  explicit Layout(const QFont& base) : base_(base) {
    // A font set in pixels reports no point size, which font() and em() work from; it is converted
    // at 0.75 point per pixel, so 16 pixels become 12 points.
    if (base_.pointSizeF() <= 0) base_.setPointSizeF(base.pixelSize() * 0.75);
  }

  // Works in two passes: the boxes are built first, then joined, since the gap before a node
  // depends on the classes of its neighbours on both sides. An empty list gives an empty box.
  MathBox list(const TexList& nodes, int style, bool leadingOrd = false) {
    MathBox box;
    std::vector<TexAtom> atoms;
    std::vector<MathBox> boxes;
    std::vector<bool> isSpace;  // explicit spaces replace the automatic ones beside them
    int current = style;
    // An empty ordinary box in front gives a leading relation such as "=" a left neighbour to be
    // spaced from.
    if (leadingOrd) {
      atoms.push_back(TexAtom::ord);
      boxes.emplace_back();
      isSpace.push_back(false);
    }
    for (const TexNode& node : nodes) {
      if (node.kind == TexNode::Kind::styleChange) {
        current = node.style;
        continue;
      }
      boxes.push_back(this->node(node, current));
      atoms.push_back(atomOf(node));
      isSpace.push_back(node.kind == TexNode::Kind::space);
    }
    // Has to wait until the row is complete, as it looks at the atom to the right too, and has to
    // precede the spacing, which reads the corrected classes.
    fixBinaries(atoms);
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (i > 0 && !isSpace[i] && !isSpace[i - 1])
        box.width += spacing(atoms[i - 1], atoms[i], current);
      box.append(boxes[i]);
    }
    return box;
  }

 private:
  // A node with scripts is spaced like the first node of its nucleus, so a relation with something
  // above it is still a relation. A group counts as ordinary whatever it holds.
  static TexAtom atomOf(const TexNode& node) {
    if (node.kind == TexNode::Kind::scripts && !node.body.empty()) return atomOf(node.body.front());
    if (node.kind == TexNode::Kind::group) return TexAtom::ord;
    return node.atom;
  }

  // A binary operator with nothing to its left to operate on is an ordinary symbol (unary minus).
  static void fixBinaries(std::vector<TexAtom>& atoms) {
    // Runs left to right and sees its own changes: in "a + - b" the plus stays binary and the
    // minus, with a binary on its left, becomes ordinary; in "- - b" the first becomes ordinary,
    // which lets the second stay binary.
    for (size_t i = 0; i < atoms.size(); ++i) {
      if (atoms[i] != TexAtom::bin) continue;
      const bool leftOk = i > 0 && atoms[i - 1] != TexAtom::bin && atoms[i - 1] != TexAtom::op &&
                          atoms[i - 1] != TexAtom::rel && atoms[i - 1] != TexAtom::open && atoms[i - 1] != TexAtom::punct;
      const bool rightOk = i + 1 < atoms.size() && atoms[i + 1] != TexAtom::rel && atoms[i + 1] != TexAtom::close &&
                           atoms[i + 1] != TexAtom::punct;
      if (!leftOk || !rightOk) atoms[i] = TexAtom::ord;
    }
  }

  qreal spacing(TexAtom left, TexAtom right, int style) const {
    // TeX's table: 0 none, 1 thin, 2 medium, 3 thick; negative entries only in display and text.
    static constexpr int table[8][8] = {
        {0, 1, -2, -3, 0, 0, 0, -1},     {1, 1, 0, -3, 0, 0, 0, -1},      {-2, -2, 0, 0, -2, 0, 0, -2},
        {-3, -3, 0, 0, -3, 0, 0, -3},    {0, 0, 0, 0, 0, 0, 0, 0},        {0, 1, -2, -3, 0, 0, 0, -1},
        {-1, -1, 0, -1, -1, -1, -1, -1}, {-1, 1, -2, -3, -1, 0, -1, -1},
    };
    // The values of TexAtom index row and column, so they must stay within 0 to 7 and in the
    // table's order. Row 0, column 2 holds -2: 4/18 em in styles 0 and 1, nothing in 2 and 3.
    const int entry = table[static_cast<int>(left)][static_cast<int>(right)];
    if (entry < 0 && style > 1) return 0;
    static constexpr qreal mu[] = {0, 3, 4, 5};
    return mu[std::abs(entry)] * em(style) / 18;
  }

  QFont font(int style, TexFont face, qreal factor = 1) const {
    QFont f = base_;
    f.setPointSizeF(base_.pointSizeF() * kStyleScale[style] * factor);
    f.setItalic(face == TexFont::italic || face == TexFont::boldItalic);
    f.setBold(face == TexFont::bold || face == TexFont::boldItalic);
    if (face == TexFont::mono) f.setFamily(QStringLiteral("monospace"));
    f.setStyleHint(face == TexFont::mono ? QFont::Monospace : QFont::AnyStyle);
    return f;
  }

  // The font size in pixels: 12 points at 96 dpi are 12 * 96 / 72 = 16.
  qreal em(int style) const {
    const QFont f = font(style, TexFont::roman);
    return f.pointSizeF() * QFontMetricsF(f).fontDpi() / 72;
  }
  // Height of the math axis above the baseline, taken from the middle of the minus sign's ink:
  // from -5 to -3 it is 4. Positive means up, so offsets use it negated.
  qreal axis(int style) const {
    const QRectF minus = inkBounds(QString(QChar(0x2212)), font(style, TexFont::roman));
    return -(minus.top() + minus.bottom()) / 2;
  }
  qreal xHeight(int style) const { return QFontMetricsF(font(style, TexFont::roman)).xHeight(); }
  qreal ruleThickness(int style) const { return std::max<qreal>(1, em(style) * 0.05); }

  MathBox glyph(const QString& text, const QFont& f, qreal xScale = 1, qreal yScale = 1) const {
    const QFontMetricsF metrics(f);
    const QRectF tight = inkBounds(text, f);
    MathBox box;
    // Ink that leans past the advance widens the box, so the next box does not run into it.
    box.width = std::max(metrics.horizontalAdvance(text), tight.right()) * xScale;
    box.ascent = std::max<qreal>(0, -tight.top() * yScale);
    box.descent = std::max<qreal>(0, tight.bottom() * yScale);
    box.addGlyph({text, f, QPointF(0, 0), xScale, yScale});
    return box;
  }

  // A glyph moved vertically so that its ink is centred on the math axis.
  MathBox centredGlyph(const QString& text, const QFont& f, int style, qreal yScale = 1, qreal xScale = 1) const {
    const QRectF tight = inkBounds(text, f);
    // Ink from -12 to 0 has its middle at -6; with the axis at 4 the shift is -4 + 6 = 2, which
    // puts the ink from -10 to 2 and its middle at -4.
    const qreal shift = -axis(style) - (tight.top() + tight.bottom()) * yScale / 2;
    MathBox inner = glyph(text, f, xScale, yScale);
    MathBox box;
    box.append(inner, shift);
    return box;
  }

  MathBox node(const TexNode& node, int style) {
    switch (node.kind) {
      case TexNode::Kind::symbol:
        // Letters of the mapped alphabets carry their shape in the code point, so they are set in
        // the upright face.
        return glyph(mapAlphabet(node.text, node.font), font(style, node.font == TexFont::blackboard ||
                                                                         node.font == TexFont::calligraphic ||
                                                                         node.font == TexFont::fraktur
                                                                     ? TexFont::roman
                                                                     : node.font));
      case TexNode::Kind::text: return glyph(node.text, font(style, node.font));
      case TexNode::Kind::group: return list(node.body, style);
      case TexNode::Kind::space: {
        MathBox box;
        box.width = node.amount * em(style) / 18;
        return box;
      }
      // A negative style on the node means the fraction takes the style around it.
      case TexNode::Kind::fraction: return fraction(node, node.style >= 0 ? node.style : style);
      case TexNode::Kind::root: return root(node, style);
      case TexNode::Kind::scripts: {
        const bool simple = node.body.size() == 1 && node.body.front().kind == TexNode::Kind::symbol;
        return scripts(list(node.body, style), node, style, simple);
      }
      case TexNode::Kind::bigOperator: return bigOperator(node, style);
      case TexNode::Kind::accent: return accent(node, style);
      case TexNode::Kind::overUnder: return overUnder(node, style);
      case TexNode::Kind::delimited: {
        const MathBox body = list(node.body, style);
        return delimited(node.text, body, node.right, style);
      }
      case TexNode::Kind::sizedDelimiter: return sizedDelimiter(node.text, node.scale * 0.6 + 0.6, style);
      case TexNode::Kind::matrix: return matrix(node, style);
      case TexNode::Kind::styleChange: return {};
    }
    return {};
  }

  MathBox fraction(const TexNode& node, int style) {
    const int inner = fractionStyle(style);
    const MathBox num = list(node.body, inner);
    const MathBox den = list(node.second, inner);
    const qreal t = node.hasBar ? ruleThickness(style) : 0;
    const qreal e = em(style);
    const qreal gap = style == 0 ? 0.12 * e : 0.08 * e;
    const qreal a = axis(style);
    // The numerator is raised by a minimum or by what clears the bar, whichever is more. In
    // display with an em of 20, axis 5, bar 1 and gap 2.4, a descent of 4 needs 11.9 and the
    // minimum 13.54 wins; a descent of 8 needs 15.9, which wins.
    const qreal numShift = std::max(a + t / 2 + gap + num.descent, style == 0 ? 0.677 * e : 0.394 * e);
    // The axis is subtracted because the bar lies above the baseline, which already gives the
    // denominator that much room.
    const qreal denShift = std::max(den.ascent + gap + t / 2 - a, style == 0 ? 0.686 * e : 0.345 * e);
    const qreal pad = 0.12 * e;
    MathBox box;
    box.width = std::max(num.width, den.width) + 2 * pad;
    box.place(num, QPointF((box.width - num.width) / 2, -numShift));
    box.place(den, QPointF((box.width - den.width) / 2, denShift));
    if (node.hasBar) box.addRule(QRectF(pad / 2, -a - t / 2, box.width - pad, t));
    box.ascent = numShift + num.ascent;
    box.descent = denShift + den.descent;
    return box;
  }

  MathBox root(const TexNode& node, int style) {
    const MathBox body = list(node.body, style);
    const qreal e = em(style);
    const qreal t = ruleThickness(style);
    const qreal gap = style == 0 ? 0.2 * e : 0.12 * e;
    const qreal top = std::max(body.ascent, xHeight(style)) + gap + t;
    const qreal bottom = std::max<qreal>(body.descent, 0.05 * e);
    // The sign widens with its height up to 0.9 em: with an em of 20, a height of 30 gives 12.4,
    // while 150 would give 22 and is cut to 18.
    const qreal sign = std::min(0.5 * e + 0.08 * (top + bottom), 0.9 * e);
    const qreal mid = bottom - (top + bottom) * 0.45;

    MathBox index;
    if (!node.second.empty()) index = list(node.second, 3);
    // The index may cover the first 45% of the sign; what is wider moves the sign right. With a
    // sign of 12 and an index of 8 the shift is 8 - 5.4 = 2.6.
    const qreal shift = std::max<qreal>(0, index.width - 0.45 * sign);

    QPainterPath path;
    path.moveTo(shift, mid + 0.05 * e);
    path.lineTo(shift + 0.2 * sign, mid);
    path.lineTo(shift + 0.5 * sign, bottom);
    path.lineTo(shift + sign, -top + t / 2);
    path.lineTo(shift + sign + body.width + 0.1 * e, -top + t / 2);

    MathBox box;
    box.addStroke({path, t});
    box.place(body, QPointF(shift + sign, 0));
    box.width = shift + sign + body.width + 0.15 * e;
    box.ascent = top + t / 2;
    box.descent = bottom;
    if (!node.second.empty()) {
      const qreal indexBaseline = mid - 0.1 * e - index.descent;
      box.place(index, QPointF(std::max<qreal>(0, 0.45 * sign - index.width), indexBaseline));
      box.ascent = std::max(box.ascent, index.ascent - indexBaseline);
    }
    return box;
  }

  MathBox scripts(const MathBox& nucleus, const TexNode& node, int style, bool simpleNucleus) {
    const int inner = scriptStyle(style);
    const qreal e = em(style);
    const qreal se = em(inner);
    const qreal xh = xHeight(style);
    MathBox box = nucleus;
    if (!node.sup && !node.sub) return box;
    std::optional<MathBox> sup;
    std::optional<MathBox> sub;
    if (node.sup) sup = list(*node.sup, inner);
    if (node.sub) sub = list(*node.sub, inner);
    // A single symbol starts from zero, so the minimum shifts below decide; for other nuclei the
    // scripts hang from the top and bottom edges, so they follow a tall fraction or bracket.
    qreal u = simpleNucleus ? 0 : nucleus.ascent - 0.39 * se;
    qreal v = simpleNucleus ? 0 : nucleus.descent + 0.05 * se;
    // The last term keeps the bottom of the superscript at least a quarter x-height above the
    // baseline.
    if (sup) u = std::max({u, style == 0 ? 0.413 * e : 0.363 * e, sup->descent + xh / 4});
    if (sub && !sup) v = std::max({v, 0.15 * e, sub->ascent - 0.8 * xh});
    if (sub && sup) {
      v = std::max(v, 0.247 * e);
      const qreal clearance = 4 * ruleThickness(style);
      // Space between the superscript's bottom and the subscript's top. With u 8, superscript
      // descent 1, subscript ascent 6 and v 2 it is 7 - 4 = 3; if 4 is required, the subscript
      // alone moves down, to v 3.
      const qreal between = (u - sup->descent) - (sub->ascent - v);
      if (between < clearance) v += clearance - between;
    }
    const qreal x = nucleus.width;
    qreal extra = 0;
    if (sup) {
      box.place(*sup, QPointF(x, -u));
      box.ascent = std::max(box.ascent, u + sup->ascent);
      extra = std::max(extra, sup->width);
    }
    if (sub) {
      box.place(*sub, QPointF(x, v));
      box.descent = std::max(box.descent, v + sub->descent);
      extra = std::max(extra, sub->width);
    }
    box.width = x + extra + 0.05 * e;
    return box;
  }

  MathBox bigOperator(const TexNode& node, int style) {
    MathBox op;
    // The roman font marks an operator written as a word, which is set as plain text; the others
    // are symbols, enlarged and centred on the axis.
    const bool isName = node.font == TexFont::roman;
    if (isName) {
      op = glyph(node.text, font(style, TexFont::roman));
    } else {
      const bool integral = !node.limits;
      const qreal factor = style == 0 ? (integral ? 1.8 : 1.45) : (integral ? 1.15 : 1.05);
      op = centredGlyph(node.text, font(style, TexFont::roman, factor), style);
    }
    // Limits go above and below in display alone; elsewhere they become ordinary scripts at the
    // side.
    if (!(node.limits && style == 0)) return scripts(op, node, style, !isName);

    const int inner = scriptStyle(style);
    const qreal gap = 0.12 * em(style);
    std::optional<MathBox> sup;
    std::optional<MathBox> sub;
    if (node.sup) sup = list(*node.sup, inner);
    if (node.sub) sub = list(*node.sub, inner);
    MathBox box;
    box.width = std::max({op.width, sup ? sup->width : 0, sub ? sub->width : 0});
    box.place(op, QPointF((box.width - op.width) / 2, 0));
    box.ascent = op.ascent;
    box.descent = op.descent;
    if (sup) {
      const qreal baseline = -(op.ascent + gap + sup->descent);
      box.place(*sup, QPointF((box.width - sup->width) / 2, baseline));
      box.ascent = -baseline + sup->ascent;
    }
    if (sub) {
      const qreal baseline = op.descent + gap + sub->ascent;
      box.place(*sub, QPointF((box.width - sub->width) / 2, baseline));
      box.descent = baseline + sub->descent;
    }
    return box;
  }

  MathBox accent(const TexNode& node, int style) {
    const MathBox body = list(node.body, style);
    const qreal e = em(style);
    const qreal gap = 0.06 * e;
    MathBox box = body;
    if (node.text.isEmpty()) {
      const qreal t = ruleThickness(style);
      const qreal inset = node.wide ? 0 : 0.05 * e;
      box.addRule(QRectF(inset, -(body.ascent + gap + t), std::max<qreal>(body.width - 2 * inset, 0.3 * e), t));
      box.ascent = body.ascent + gap + t;
      return box;
    }
    const QFont f = font(style, TexFont::roman);
    const QRectF tight = inkBounds(node.text, f);
    // A wide accent is stretched to the body's width but not narrowed; the inner max avoids
    // dividing by an ink width of zero.
    const qreal xScale = node.wide ? std::max<qreal>(1, body.width / std::max<qreal>(tight.width(), 1)) : 1;
    // A slanted letter carries its accent a little to the right.
    const bool slanted = node.body.size() == 1 && node.body.front().font == TexFont::italic;
    const qreal skew = slanted ? 0.08 * e : 0;
    // Centres the ink, not the glyph's origin: a body of 20 and ink 4 wide starting at -6 give 8 +
    // 6 = 14, so the ink covers 8 to 12 before the skew.
    const qreal x = (body.width - tight.width() * xScale) / 2 - tight.left() * xScale + skew;
    // The accent's ink already lies above its own baseline, hence the bottom is taken off: with
    // the body at 12, a gap of 1 and a bottom of -10, y is -13 + 10 = -3.
    const qreal y = -(std::max(body.ascent, xHeight(style)) + gap) - tight.bottom();
    box.addGlyph({node.text, f, QPointF(x, y), xScale, 1});
    box.ascent = std::max(body.ascent, -(y + tight.top()));
    return box;
  }

  MathBox overUnder(const TexNode& node, int style) {
    const MathBox base = list(node.body, style);
    const MathBox extra = list(node.second, scriptStyle(style));
    const qreal gap = 0.08 * em(style);
    MathBox box;
    box.width = std::max(base.width, extra.width);
    box.place(base, QPointF((box.width - base.width) / 2, 0));
    box.ascent = base.ascent;
    box.descent = base.descent;
    if (node.over) {
      const qreal baseline = -(base.ascent + gap + extra.descent);
      box.place(extra, QPointF((box.width - extra.width) / 2, baseline));
      box.ascent = -baseline + extra.ascent;
    } else {
      const qreal baseline = base.descent + gap + extra.ascent;
      box.place(extra, QPointF((box.width - extra.width) / 2, baseline));
      box.descent = baseline + extra.descent;
    }
    return box;
  }

  // A delimiter stretched to `height` (ink), centred on the axis; "." draws nothing.
  MathBox stretchedDelimiter(const QString& text, qreal height, int style) const {
    if (text == QLatin1String(".") || text.isEmpty()) return {};
    const QFont f = font(style, TexFont::roman);
    const QRectF tight = inkBounds(text, f);
    const qreal yScale = std::max<qreal>(1, height / std::max<qreal>(tight.height(), 1));
    // Width grows a fifth as fast as height and stops at 1.6: a yScale of 3 gives 1.4, and from 4
    // on it stays.
    const qreal xScale = std::min<qreal>(1 + (yScale - 1) * 0.2, 1.6);
    // centredGlyph takes yScale before xScale, the reverse of glyph.
    MathBox box = centredGlyph(text, f, style, yScale, xScale);
    box.width += 0.05 * em(style);
    return box;
  }

  MathBox sizedDelimiter(const QString& text, qreal ems, int style) const {
    return stretchedDelimiter(text, ems * em(style), style);
  }

  MathBox delimited(const QString& left, const MathBox& body, const QString& right, int style) {
    const qreal a = axis(style);
    // The delimiter is symmetric about the axis, so the farther edge counts: ascent 20, descent 4
    // and axis 5 give 15, and a height of 2 * 15 * 0.95 = 28.5, slightly short of covering the
    // body.
    const qreal half = std::max(body.ascent - a, body.descent + a);
    const qreal height = std::max(2 * half * 0.95, 0.0);
    MathBox box;
    box.append(stretchedDelimiter(left, height, style));
    box.append(body);
    box.append(stretchedDelimiter(right, height, style));
    return box;
  }

  MathBox matrix(const TexNode& node, int style) {
    const QString& env = node.environment;
    const bool aligned = env == QLatin1String("aligned") || env == QLatin1String("alignedat");
    // The aligned environments and gathered keep the style around them, smallmatrix drops to
    // script size, and the others use text style or smaller even in display.
    const int cellStyle = aligned || env == QLatin1String("gathered") ? std::min(style, 1) == 0 ? 0 : style
                          : env == QLatin1String("smallmatrix")       ? scriptStyle(style)
                                                                      : std::max(style, 1);
    const qreal e = em(style);
    size_t columns = 0;
    for (const auto& row : node.rows) columns = std::max(columns, row.size());
    std::vector<std::vector<MathBox>> cells;
    std::vector<qreal> widths(columns, 0);
    for (const auto& row : node.rows) {
      cells.emplace_back();
      for (size_t c = 0; c < row.size(); ++c) {
        // The left half of an aligned pair starts with an empty atom so "=" keeps its spacing.
        cells.back().push_back(list(row[c], cellStyle, aligned && c % 2 == 1));
        widths[c] = std::max(widths[c], cells.back().back().width);
      }
    }
    // Struts give each row a minimum height, so rows of low letters are not packed closer than
    // rows of ordinary ones.
    const qreal strutAscent = 0.75 * em(cellStyle);
    const qreal strutDescent = 0.3 * em(cellStyle);
    const qreal rowGap = (aligned ? 0.35 : 0.25) * e;
    const auto columnGap = [&](size_t c) -> qreal {
      // c is the column right of the gap: columns 0 and 1 meet without one, and 1.5 em separate
      // them from column 2.
      if (aligned) return c % 2 == 1 ? 0 : 1.5 * e;
      return env == QLatin1String("cases") ? 1.0 * e : 0.9 * e;
    };
    const auto alignment = [&](size_t c) {  // 0 left, 1 centre, 2 right
      if (aligned) return c % 2 == 0 ? 2 : 0;
      if (env == QLatin1String("cases")) return 0;
      return 1;
    };

    MathBox grid;
    qreal y = 0;
    for (size_t r = 0; r < cells.size(); ++r) {
      qreal ascent = strutAscent;
      qreal descent = strutDescent;
      for (const MathBox& cell : cells[r]) {
        ascent = std::max(ascent, cell.ascent);
        descent = std::max(descent, cell.descent);
      }
      if (r > 0) y += rowGap;
      // y runs from the grid's top: it stands on the row's baseline after this and on its lower
      // edge once the descent is added. Two rows with ascent 15, descent 6 and a gap of 5 have
      // baselines at 15 and 41 and end at 47.
      y += ascent;
      qreal x = 0;
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) x += columnGap(c);
        if (c < cells[r].size()) {
          const MathBox& cell = cells[r][c];
          const int align = alignment(c);
          const qreal offset = align == 0 ? 0 : align == 1 ? (widths[c] - cell.width) / 2 : widths[c] - cell.width;
          grid.place(cell, QPointF(x + offset, y));
        }
        x += widths[c];
      }
      grid.width = std::max(grid.width, x);
      y += descent;
    }
    // The grid's middle sits on the math axis.
    const qreal shift = -(y / 2) - axis(style);
    MathBox body;
    body.place(grid, QPointF(0, shift));
    body.width = grid.width;
    // With a grid 47 high and the axis at 5 the shift is -28.5, so the body reaches 28.5 up and
    // 18.5 down, which is centred on -5.
    body.ascent = -shift;
    body.descent = y + shift;

    QString left = QStringLiteral(".");
    QString right = QStringLiteral(".");
    if (env == QLatin1String("pmatrix")) left = QStringLiteral("("), right = QStringLiteral(")");
    else if (env == QLatin1String("bmatrix")) left = QStringLiteral("["), right = QStringLiteral("]");
    else if (env == QLatin1String("Bmatrix") || env == QLatin1String("cases")) left = QStringLiteral("{"), right = env == QLatin1String("cases") ? QStringLiteral(".") : QStringLiteral("}");
    else if (env == QLatin1String("vmatrix")) left = right = QStringLiteral("|");
    else if (env == QLatin1String("Vmatrix")) left = right = QStringLiteral("‖");
    if (left == QLatin1String(".") && right == QLatin1String(".")) return body;
    MathBox padded;
    padded.width = 0.12 * e;
    padded.append(body);
    padded.width += 0.12 * e;
    return delimited(left, padded, right, style);
  }

  QFont base_;
};

} // namespace

// The value of style indexes kStyleScale, so it must be 0 to 3.
MathBox layoutFormula(const TexFormula& formula, MathStyle style, const QFont& base) {
  return Layout(base).list(formula.body, static_cast<int>(style));
}

} // namespace corvane
