/*
 * Lookup tables that turn a TeX name into a glyph and what the parser needs to place it, such as
 * spacing class, font, limits or stretch. Four independent functions cover symbols, operators,
 * delimiters and accents, each with a hash that is built on its first call and only read
 * afterwards. An unknown name gives no value, which lets the parser try the next table or fail.
 * Delimiters are looked up by the token as written, the others by the name without its backslash.
 */
#include "view/tex/tex_symbols.h"

#include <QHash>

namespace corvane {
namespace {

// One command and its single code point, which can also be a plain character such as ':'. The font
// is not stored, because the table a row stands in decides it.
struct Entry {
  const char* name;
  char32_t code;
  TexAtom atom;
};

constexpr TexAtom O = TexAtom::ord, B = TexAtom::bin, R = TexAtom::rel, P = TexAtom::punct, L = TexAtom::open,
                  C = TexAtom::close;

// These become italic. For epsilon and phi, Unicode's plain letter belongs to the var name: U+03B5
// is \varepsilon while \epsilon is U+03F5, and U+03C6 is \varphi while \phi is U+03D5. Swapping a
// pair would swap the shapes on screen.
constexpr Entry kLowerGreek[] = {
    {"alpha", 0x3B1, O},   {"beta", 0x3B2, O},    {"gamma", 0x3B3, O},   {"delta", 0x3B4, O},  {"epsilon", 0x3F5, O},
    {"varepsilon", 0x3B5, O}, {"zeta", 0x3B6, O}, {"eta", 0x3B7, O},     {"theta", 0x3B8, O},  {"vartheta", 0x3D1, O},
    {"iota", 0x3B9, O},    {"kappa", 0x3BA, O},   {"lambda", 0x3BB, O},  {"mu", 0x3BC, O},     {"nu", 0x3BD, O},
    {"xi", 0x3BE, O},      {"pi", 0x3C0, O},      {"varpi", 0x3D6, O},   {"rho", 0x3C1, O},    {"varrho", 0x3F1, O},
    {"sigma", 0x3C3, O},   {"varsigma", 0x3C2, O}, {"tau", 0x3C4, O},    {"upsilon", 0x3C5, O}, {"phi", 0x3D5, O},
    {"varphi", 0x3C6, O},  {"chi", 0x3C7, O},     {"psi", 0x3C8, O},     {"omega", 0x3C9, O},  {"ell", 0x2113, O},
};

// These become roman. One code may stand under several names with different classes, and the class
// sets the spacing: U+22A5 is ord as \bot and a relation as \perp, and the bar is ord, open or
// close as \vert, \lvert or \rvert. \colon is punctuation, whereas the parser makes a typed colon
// a relation.
constexpr Entry kUprightSymbols[] = {
    {"Gamma", 0x393, O}, {"Delta", 0x394, O}, {"Theta", 0x398, O}, {"Lambda", 0x39B, O}, {"Xi", 0x39E, O},
    {"Pi", 0x3A0, O}, {"Sigma", 0x3A3, O}, {"Upsilon", 0x3A5, O}, {"Phi", 0x3A6, O}, {"Psi", 0x3A8, O},
    {"Omega", 0x3A9, O},
    {"infty", 0x221E, O}, {"partial", 0x2202, O}, {"nabla", 0x2207, O}, {"forall", 0x2200, O},
    {"exists", 0x2203, O}, {"nexists", 0x2204, O}, {"emptyset", 0x2205, O}, {"varnothing", 0x2205, O},
    {"hbar", 0x210F, O}, {"Re", 0x211C, O}, {"Im", 0x2111, O}, {"aleph", 0x2135, O}, {"prime", 0x2032, O},
    {"neg", 0xAC, O}, {"lnot", 0xAC, O}, {"top", 0x22A4, O}, {"bot", 0x22A5, O}, {"angle", 0x2220, O},
    {"cdots", 0x22EF, TexAtom::inner}, {"ldots", 0x2026, TexAtom::inner}, {"dots", 0x2026, TexAtom::inner},
    {"vdots", 0x22EE, O}, {"ddots", 0x22F1, O}, {"dagger", 0x2020, B}, {"star", 0x22C6, B},
    {"pm", 0xB1, B}, {"mp", 0x2213, B}, {"times", 0xD7, B}, {"div", 0xF7, B}, {"cdot", 0x22C5, B},
    {"ast", 0x2217, B}, {"circ", 0x2218, B}, {"bullet", 0x2219, B}, {"cap", 0x2229, B}, {"cup", 0x222A, B},
    {"wedge", 0x2227, B}, {"land", 0x2227, B}, {"vee", 0x2228, B}, {"lor", 0x2228, B}, {"setminus", 0x2216, B},
    {"oplus", 0x2295, B}, {"ominus", 0x2296, B}, {"otimes", 0x2297, B}, {"odot", 0x2299, B},
    {"leq", 0x2264, R}, {"le", 0x2264, R}, {"geq", 0x2265, R}, {"ge", 0x2265, R}, {"neq", 0x2260, R},
    {"ne", 0x2260, R}, {"approx", 0x2248, R}, {"sim", 0x223C, R}, {"simeq", 0x2243, R}, {"cong", 0x2245, R},
    {"equiv", 0x2261, R}, {"propto", 0x221D, R}, {"ll", 0x226A, R}, {"gg", 0x226B, R}, {"in", 0x2208, R},
    {"notin", 0x2209, R}, {"ni", 0x220B, R}, {"subset", 0x2282, R}, {"supset", 0x2283, R},
    {"subseteq", 0x2286, R}, {"supseteq", 0x2287, R}, {"perp", 0x22A5, R}, {"parallel", 0x2225, R},
    {"mid", 0x2223, R}, {"models", 0x22A8, R}, {"vdash", 0x22A2, R}, {"prec", 0x227A, R}, {"succ", 0x227B, R},
    {"preceq", 0x2AAF, R}, {"succeq", 0x2AB0, R}, {"doteq", 0x2250, R}, {"coloneqq", 0x2254, R},
    {"to", 0x2192, R}, {"rightarrow", 0x2192, R}, {"leftarrow", 0x2190, R}, {"gets", 0x2190, R},
    {"leftrightarrow", 0x2194, R}, {"Rightarrow", 0x21D2, R}, {"Leftarrow", 0x21D0, R},
    {"Leftrightarrow", 0x21D4, R}, {"implies", 0x27F9, R}, {"iff", 0x27FA, R}, {"mapsto", 0x21A6, R},
    {"longrightarrow", 0x27F6, R}, {"longmapsto", 0x27FC, R}, {"uparrow", 0x2191, R}, {"downarrow", 0x2193, R},
    {"hookrightarrow", 0x21AA, R},
    {"colon", ':', P}, {"lbrace", '{', L}, {"rbrace", '}', C}, {"langle", 0x27E8, L}, {"rangle", 0x27E9, C},
    {"lfloor", 0x230A, L}, {"rfloor", 0x230B, C}, {"lceil", 0x2308, L}, {"rceil", 0x2309, C},
    {"vert", '|', O}, {"lvert", '|', L}, {"rvert", '|', C}, {"Vert", 0x2016, O}, {"lVert", 0x2016, L},
    {"rVert", 0x2016, C},
    {"{", '{', L}, {"}", '}', C}, {"|", 0x2016, O}, {"%", '%', O}, {"$", '$', O}, {"&", '&', O}, {"#", '#', O},
    {"_", '_', O},
};

// Returns a string, since a code above U+FFFF would need two QChars.
QString glyphOf(char32_t code) { return QString::fromUcs4(&code, 1); }

} // namespace

std::optional<TexSymbol> texSymbol(const QString& command) {
  static const QHash<QString, TexSymbol> table = [] {
    QHash<QString, TexSymbol> t;
    for (const Entry& e : kLowerGreek) t.insert(QLatin1String(e.name), {glyphOf(e.code), e.atom, TexFont::italic});
    // Inserted second, so a name standing in both tables would end up with this entry: insert
    // replaces the value of an existing key.
    for (const Entry& e : kUprightSymbols) t.insert(QLatin1String(e.name), {glyphOf(e.code), e.atom, TexFont::roman});
    return t;
  }();
  if (const auto it = table.constFind(command); it != table.constEnd()) return *it;
  return std::nullopt;
}

std::optional<TexOperator> texOperator(const QString& command) {
  static const QHash<QString, TexOperator> table = [] {
    QHash<QString, TexOperator> t;
    const std::pair<const char*, char32_t> glyphs[] = {
        {"sum", 0x2211}, {"prod", 0x220F}, {"coprod", 0x2210}, {"bigcup", 0x22C3}, {"bigcap", 0x22C2},
        {"bigoplus", 0x2A01}, {"bigotimes", 0x2A02}, {"bigvee", 0x22C1}, {"bigwedge", 0x22C0},
    };
    // The two flags are limits and isName: these take their scripts above and below in display
    // style and are drawn as a symbol.
    for (const auto& [name, code] : glyphs) t.insert(QLatin1String(name), {glyphOf(code), true, false});
    const std::pair<const char*, char32_t> integrals[] = {
        {"int", 0x222B}, {"iint", 0x222C}, {"iiint", 0x222D}, {"oint", 0x222E},
    };
    // Integrals keep their scripts at the side unless the source adds \limits.
    for (const auto& [name, code] : integrals) t.insert(QLatin1String(name), {glyphOf(code), false, false});
    // These are printed as words and, like \sum, take limits: \max_x puts the x below in display
    // style.
    for (const char* name : {"lim", "liminf", "limsup", "max", "min", "sup", "inf", "det", "Pr", "gcd", "argmax", "argmin"})
      t.insert(QLatin1String(name), {QLatin1String(name), true, true});
    // Also printed as words, but scripts stay at the side, as in \log_2.
    for (const char* name : {"sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
                             "tanh", "log", "ln", "lg", "exp", "arg", "deg", "dim", "ker", "hom", "mod", "tr", "rank"})
      t.insert(QLatin1String(name), {QLatin1String(name), false, true});
    // Changes only the printed text: the key stays liminf and the words shown are "lim inf". It
    // has to come after the inserts, which would otherwise overwrite the spaced form.
    t[QStringLiteral("liminf")].glyph = QStringLiteral("lim inf");
    t[QStringLiteral("limsup")].glyph = QStringLiteral("lim sup");
    t[QStringLiteral("argmax")].glyph = QStringLiteral("arg max");
    t[QStringLiteral("argmin")].glyph = QStringLiteral("arg min");
    return t;
  }();
  if (const auto it = table.constFind(command); it != table.constEnd()) return *it;
  return std::nullopt;
}

// Tokens keep their backslash because it changes the meaning: | is a single bar and \| a double
// one, and \{ is a delimiter while a bare brace is not. Several spellings share a glyph, such as
// \{ and \lbrace. An empty value differs from no value: the parser accepts the first as no
// delimiter and rejects the second.
std::optional<QString> texDelimiter(const QString& token) {
  static const QHash<QString, QString> table = {
      {QStringLiteral("("), QStringLiteral("(")},       {QStringLiteral(")"), QStringLiteral(")")},
      {QStringLiteral("["), QStringLiteral("[")},       {QStringLiteral("]"), QStringLiteral("]")},
      {QStringLiteral("\\{"), QStringLiteral("{")},     {QStringLiteral("\\}"), QStringLiteral("}")},
      {QStringLiteral("\\lbrace"), QStringLiteral("{")}, {QStringLiteral("\\rbrace"), QStringLiteral("}")},
      {QStringLiteral("|"), QStringLiteral("|")},       {QStringLiteral("\\|"), QStringLiteral("‖")},
      {QStringLiteral("\\vert"), QStringLiteral("|")},  {QStringLiteral("\\Vert"), QStringLiteral("‖")},
      {QStringLiteral("\\lvert"), QStringLiteral("|")}, {QStringLiteral("\\rvert"), QStringLiteral("|")},
      {QStringLiteral("\\langle"), QStringLiteral("⟨")}, {QStringLiteral("\\rangle"), QStringLiteral("⟩")},
      {QStringLiteral("\\lfloor"), QStringLiteral("⌊")}, {QStringLiteral("\\rfloor"), QStringLiteral("⌋")},
      {QStringLiteral("\\lceil"), QStringLiteral("⌈")},  {QStringLiteral("\\rceil"), QStringLiteral("⌉")},
      {QStringLiteral("/"), QStringLiteral("/")},       {QStringLiteral("."), QString()},
  };
  if (const auto it = table.constFind(token); it != table.constEnd()) return *it;
  return std::nullopt;
}

// Plain and wide forms can share a glyph and differ in the first flag, which the parser copies to
// the node: \hat has false and \widehat true, so only the second stretches over its argument.
std::optional<TexAccent> texAccent(const QString& command) {
  static const QHash<QString, TexAccent> table = {
      {QStringLiteral("hat"), {QStringLiteral("ˆ"), false, false}},
      {QStringLiteral("widehat"), {QStringLiteral("ˆ"), true, false}},
      {QStringLiteral("tilde"), {QStringLiteral("˜"), false, false}},
      {QStringLiteral("widetilde"), {QStringLiteral("˜"), true, false}},
      {QStringLiteral("bar"), {QString(), false, true}},
      {QStringLiteral("overline"), {QString(), true, true}},
      {QStringLiteral("vec"), {QStringLiteral("→"), false, false}},
      {QStringLiteral("overrightarrow"), {QStringLiteral("→"), true, false}},
      {QStringLiteral("dot"), {QStringLiteral("˙"), false, false}},
      {QStringLiteral("ddot"), {QStringLiteral("¨"), false, false}},
      {QStringLiteral("check"), {QStringLiteral("ˇ"), false, false}},
      {QStringLiteral("breve"), {QStringLiteral("˘"), false, false}},
      {QStringLiteral("acute"), {QStringLiteral("´"), false, false}},
      {QStringLiteral("grave"), {QStringLiteral("`"), false, false}},
  };
  if (const auto it = table.constFind(command); it != table.constEnd()) return *it;
  return std::nullopt;
}

} // namespace corvane
