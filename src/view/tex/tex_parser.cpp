/*
 * Recursive-descent parser that turns TeX math into a tree of TexNode, reading characters straight
 * from src_ at pos_ with no separate tokenizer. parseList collects the atoms parseAtom returns and
 * hangs scripts on the one before; parseCommand turns a command into a node and calls back into
 * the argument and list readers. A list ends before its closing token, which the caller must
 * consume or reject. Macros expand by inserting text at pos_, so it is parsed like typed source. A
 * syntax error throws up to parseTex, so a formula parses whole or not at all.
 */
#include "view/tex/tex_parser.h"

#include "app/log/errors.h"
#include "view/tex/tex_symbols.h"

#include <QHash>
#include <QSet>

namespace corvane {
namespace {

constexpr int kMaxExpansions = 1000;
// Deeper formulas are unparsable: the parser, the tree's copies and the typesetter all recurse
// once per level.
constexpr int kMaxNesting = 256;

struct Macro {
  int arguments;
  QString body;
};

// The bodies are wrapped in braces so that an expansion reads as one group, the single atom
// parseCommand has to return.
const QHash<QString, Macro>& macros() {
  static const QHash<QString, Macro> table = {
      {QStringLiteral("dddot"), {1, QStringLiteral("{\\overset{\\text{...}}{#1}}")}},
      {QStringLiteral("ddddot"), {1, QStringLiteral("{\\overset{\\text{....}}{#1}}")}},
  };
  return table;
}

// A name missing here fails the whole formula. The listed ones share one row and cell loop and
// differ only by the name kept in the node.
const QSet<QString>& matrixEnvironments() {
  static const QSet<QString> names = {
      QStringLiteral("matrix"),  QStringLiteral("pmatrix"), QStringLiteral("bmatrix"),    QStringLiteral("Bmatrix"),
      QStringLiteral("vmatrix"), QStringLiteral("Vmatrix"), QStringLiteral("smallmatrix"), QStringLiteral("cases"),
      QStringLiteral("aligned"), QStringLiteral("gathered"), QStringLiteral("alignedat"),
  };
  return names;
}

// Widths are in mu, 18 to the em, so \quad is one em. Zero means not a spacing command, so an
// entry of width 0 would pass for an unknown name.
double spaceInMu(const QString& command) {
  static const QHash<QString, double> table = {
      {QStringLiteral(","), 3},     {QStringLiteral("thinspace"), 3}, {QStringLiteral(":"), 4},
      {QStringLiteral(">"), 4},     {QStringLiteral("medspace"), 4},  {QStringLiteral(";"), 5},
      {QStringLiteral("thickspace"), 5}, {QStringLiteral("!"), -3},   {QStringLiteral(" "), 6},
      {QStringLiteral("enspace"), 9}, {QStringLiteral("quad"), 18},   {QStringLiteral("qquad"), 36},
  };
  return table.value(command, 0);
}

TexFont fontCommand(const QString& command, bool* known) {
  static const QHash<QString, TexFont> table = {
      {QStringLiteral("mathrm"), TexFont::roman},        {QStringLiteral("mathbf"), TexFont::bold},
      {QStringLiteral("mathit"), TexFont::italic},       {QStringLiteral("mathbb"), TexFont::blackboard},
      {QStringLiteral("mathcal"), TexFont::calligraphic}, {QStringLiteral("mathscr"), TexFont::calligraphic},
      {QStringLiteral("mathfrak"), TexFont::fraktur},    {QStringLiteral("mathsf"), TexFont::sans},
      {QStringLiteral("mathtt"), TexFont::mono},         {QStringLiteral("boldsymbol"), TexFont::boldItalic},
      {QStringLiteral("bm"), TexFont::boldItalic},
  };
  *known = table.contains(command);
  return table.value(command, TexFont::italic);
}

TexFont textCommand(const QString& command, bool* known) {
  static const QHash<QString, TexFont> table = {
      {QStringLiteral("text"), TexFont::roman},   {QStringLiteral("textrm"), TexFont::roman},
      {QStringLiteral("textnormal"), TexFont::roman}, {QStringLiteral("mbox"), TexFont::roman},
      {QStringLiteral("textit"), TexFont::italic}, {QStringLiteral("textbf"), TexFont::bold},
      {QStringLiteral("textsf"), TexFont::sans},  {QStringLiteral("texttt"), TexFont::mono},
  };
  *known = table.contains(command);
  return table.value(command, TexFont::roman);
}

// Restyles an already parsed argument in place. Only ord symbols change: in \mathbf{x+1} the x and
// the 1 turn bold while the plus, a bin atom, keeps its font.
void applyFont(TexList& list, TexFont font) {
  for (TexNode& node : list) {
    if (node.kind == TexNode::Kind::symbol && node.atom == TexAtom::ord) node.font = font;
    applyFont(node.body, font);
    applyFont(node.second, font);
    if (node.sub) applyFont(*node.sub, font);
    if (node.sup) applyFont(*node.sup, font);
  }
}

TexNode symbolNode(QString glyph, TexAtom atom, TexFont font) {
  TexNode node;
  node.text = std::move(glyph);
  node.atom = atom;
  node.font = font;
  return node;
}

// Good for one parse: pos_ and expansions_ are never reset, and src_ is the parser's own string
// because macro expansion edits it.
class TexParser {
 public:
  explicit TexParser(QString source) : src_(std::move(source)) {}

  TexList parseAll() {
    TexList list = parseList(false);
    // parseList also stops at a closer nobody opened, such as a stray "}" or \right. Without this
    // test the rest of the formula would vanish silently.
    if (!atEnd()) fail("unexpected closing");
    return list;
  }

 private:
  [[noreturn]] void fail(const char* what) const { throw FormatException(QString::fromLatin1(what), pos_); }

  // One level of nesting (a list, or an atom taken as a bare argument) for as long as it lives.
  class Level {
   public:
    explicit Level(TexParser& parser) : depth_(parser.depth_) {
      // The list of the whole formula is level 1, so 255 braces may nest inside it and the 256th
      // fails.
      if (++depth_ > kMaxNesting) parser.fail("nested too deep");
    }
    ~Level() { --depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    int& depth_;
  };
  // The test is >= because pos_ can pass the end: for an unclosed {a and a backslash, 3
  // characters, readRawGroup steps from 2 to 3 over the escape and its loop moves on to 4.
  bool atEnd() const { return pos_ >= src_.size(); }
  QChar peek() const { return atEnd() ? QChar() : src_.at(pos_); }
  void skipSpaces() {
    while (!atEnd() && src_.at(pos_).isSpace()) ++pos_;
  }
  bool lookingAt(QLatin1String text) const { return QStringView(src_).mid(pos_).startsWith(text); }
  // A letter after the name means a longer command: \rightarrow must not count as \right, or a
  // list would end there. The end of the source counts as a boundary.
  bool lookingAtCommand(QLatin1String name) const {
    if (!lookingAt(QLatin1String("\\")) || !QStringView(src_).mid(pos_ + 1).startsWith(name)) return false;
    const qsizetype after = pos_ + 1 + name.size();
    return after >= src_.size() || !src_.at(after).isLetter();
  }

  QString readCommandName() {
    ++pos_;  // the backslash
    if (atEnd()) fail("lone backslash");
    const qsizetype start = pos_;
    if (!src_.at(pos_).isLetter()) return QString(src_.at(pos_++));
    while (!atEnd() && src_.at(pos_).isLetter()) ++pos_;
    // Starred forms (\operatorname*) keep their star.
    if (!atEnd() && src_.at(pos_) == QLatin1Char('*')) ++pos_;
    return src_.mid(start, pos_ - start);
  }

  // Stops before "}", "&", "\\", \right, \end and \middle, which the caller takes.
  TexList parseList(bool stopAtBracket) {
    const Level level(*this);
    TexList list;
    while (true) {
      skipSpaces();
      if (atEnd()) return list;
      const QChar c = peek();
      // A bracket ends only the index of \sqrt[...]. Lists in braces inside it pass false again,
      // so in \sqrt[{a]}]{x} the first bracket is just a symbol.
      if (c == QLatin1Char('}') || c == QLatin1Char('&') || (stopAtBracket && c == QLatin1Char(']'))) return list;
      if (lookingAt(QLatin1String("\\\\")) || lookingAtCommand(QLatin1String("right")) ||
          lookingAtCommand(QLatin1String("end")) || lookingAtCommand(QLatin1String("middle")))
        return list;
      if (c == QLatin1Char('^') || c == QLatin1Char('_')) {
        ++pos_;
        attachScript(list, c == QLatin1Char('^'), parseArgument());
        continue;
      }
      // A run of primes becomes one superscript: f'' puts both marks in a single symbol, where two
      // separate scripts would fail as a double one.
      if (c == QLatin1Char('\'')) {
        QString primes;
        while (peek() == QLatin1Char('\'')) {
          primes += QChar(0x2032);
          ++pos_;
        }
        attachScript(list, true, {symbolNode(primes, TexAtom::ord, TexFont::roman)});
        continue;
      }
      if (lookingAtCommand(QLatin1String("limits")) || lookingAtCommand(QLatin1String("nolimits"))) {
        // \limits may also come after a script, as in \sum_a\limits, because scripts are stored in
        // the operator node and it stays at the back of the list.
        const bool limits = readCommandName() == QLatin1String("limits");
        if (list.empty() || list.back().kind != TexNode::Kind::bigOperator) fail("limits without an operator");
        list.back().limits = limits;
        continue;
      }
      list.push_back(parseAtom());
    }
  }

  // Scripts go on the last node of the list. A big operator carries its own; another node is
  // wrapped once, so x_1^2 wraps x at the first script and fills sup of the same wrapper at the
  // second. With an empty list the wrapper has no nucleus.
  void attachScript(TexList& list, bool superscript, TexList script) {
    if (list.empty() || (list.back().kind != TexNode::Kind::scripts && list.back().kind != TexNode::Kind::bigOperator)) {
      TexNode wrapper;
      wrapper.kind = TexNode::Kind::scripts;
      if (!list.empty()) {
        wrapper.body.push_back(std::move(list.back()));
        list.pop_back();
      }
      list.push_back(std::move(wrapper));
    }
    std::optional<TexList>& slot = superscript ? list.back().sup : list.back().sub;
    // A filled slot means a second script of the same kind, as in x^2^3; overwriting it would lose
    // the first.
    if (slot) fail("double script");
    slot = std::move(script);
  }

  // Returns the argument without its braces: {ab} gives two nodes, a bare atom gives one, and {}
  // gives an empty list.
  TexList parseArgument() {
    skipSpaces();
    if (atEnd()) fail("missing argument");
    if (peek() == QLatin1Char('{')) {
      ++pos_;
      TexList list = parseList(false);
      expect('}');
      return list;
    }
    if (peek() == QLatin1Char('}') || peek() == QLatin1Char('&')) fail("missing argument");
    // The braced branch is counted by parseList. A bare argument needs its own level, since
    // \sqrt\sqrt\sqrt x recurses without a single brace.
    const Level level(*this);
    return {parseAtom()};
  }

  void expect(char c) {
    skipSpaces();
    if (peek() != QLatin1Char(c)) fail("unbalanced group");
    ++pos_;
  }

  // Returns source text, not nodes, so spaces inside the braces survive for \text. Without braces
  // it takes one command or one character.
  QString readRawGroup() {
    skipSpaces();
    if (peek() != QLatin1Char('{')) {
      if (atEnd()) fail("missing argument");
      if (peek() == QLatin1Char('\\')) {
        const qsizetype start = pos_;
        readCommandName();
        return src_.mid(start, pos_ - start);
      }
      return QString(src_.at(pos_++));
    }
    int depth = 0;
    const qsizetype start = pos_ + 1;
    for (; !atEnd(); ++pos_) {
      const QChar c = src_.at(pos_);
      // Skips the escaped character too, so \} does not close the group: {a\}b} returns a\}b.
      if (c == QLatin1Char('\\')) {
        ++pos_;
        continue;
      }
      if (c == QLatin1Char('{')) ++depth;
      if (c == QLatin1Char('}') && --depth == 0) return src_.mid(start, pos_++ - start);
    }
    fail("unbalanced group");
  }

  // Reads one token and takes only what texDelimiter knows. An empty glyph is handed on as ".",
  // the mark TexNode uses for no delimiter, while no value at all is an error.
  QString readDelimiter() {
    skipSpaces();
    if (atEnd()) fail("missing delimiter");
    QString token;
    if (peek() == QLatin1Char('\\')) token = QLatin1Char('\\') + readCommandName();
    else token = QString(src_.at(pos_++));
    const auto glyph = texDelimiter(token);
    if (!glyph) fail("unknown delimiter");
    return glyph->isEmpty() ? QStringLiteral(".") : *glyph;
  }

  TexNode parseAtom() {
    skipSpaces();
    const QChar c = peek();
    if (c == QLatin1Char('{')) {
      TexNode group;
      group.kind = TexNode::Kind::group;
      group.body = parseArgument();
      return group;
    }
    if (c == QLatin1Char('\\')) return parseCommand(readCommandName());
    ++pos_;
    if (c.isLetter()) return symbolNode(QString(c), TexAtom::ord, TexFont::italic);
    if (c.isDigit()) {
      QString number(c);
      // A point belongs to the number only when a digit follows: 3.14 is one symbol, while in "3."
      // the point is left for the next atom.
      while (!atEnd() && (peek().isDigit() || (peek() == QLatin1Char('.') && pos_ + 1 < src_.size() &&
                                                src_.at(pos_ + 1).isDigit())))
        number += src_.at(pos_++);
      return symbolNode(number, TexAtom::ord, TexFont::roman);
    }
    switch (c.unicode()) {
      case '+': return symbolNode(QStringLiteral("+"), TexAtom::bin, TexFont::roman);
      case '-': return symbolNode(QString(QChar(0x2212)), TexAtom::bin, TexFont::roman);
      case '*': return symbolNode(QString(QChar(0x2217)), TexAtom::bin, TexFont::roman);
      case '=': case '<': case '>': case ':': return symbolNode(QString(c), TexAtom::rel, TexFont::roman);
      case ',': case ';': return symbolNode(QString(c), TexAtom::punct, TexFont::roman);
      case '(': case '[': return symbolNode(QString(c), TexAtom::open, TexFont::roman);
      case ')': case ']': case '!': case '?': return symbolNode(QString(c), TexAtom::close, TexFont::roman);
      case '~': {
        TexNode space;
        space.kind = TexNode::Kind::space;
        space.amount = 6;
        return space;
      }
      case '#': case '$': case '}': case '%': fail("character not allowed in math");
      default: return symbolNode(QString(c), TexAtom::ord, TexFont::roman);
    }
  }

  // Tries the tables in a fixed order and the first match wins, so a name in an earlier table
  // hides the same name further down. A name that nothing takes fails the formula.
  TexNode parseCommand(const QString& name) {
    if (const auto macro = macros().constFind(name); macro != macros().constEnd()) {
      if (++expansions_ > kMaxExpansions) fail("too many macro expansions");
      QString body = macro->body;
      // Each readRawGroup moves pos_ past one argument, so the insert after the loop lands behind
      // the last one. For \dddot x the argument is x, and {\overset{\text{...}}{x}} is parsed
      // next.
      for (int i = 1; i <= macro->arguments; ++i) body.replace(QStringLiteral("#%1").arg(i), readRawGroup());
      src_.insert(pos_, body);
      const Level level(*this);
      return parseAtom();
    }
    if (const auto symbol = texSymbol(name)) return symbolNode(symbol->glyph, symbol->atom, symbol->font);
    if (const auto op = texOperator(name)) {
      TexNode node;
      node.kind = TexNode::Kind::bigOperator;
      node.atom = TexAtom::op;
      node.text = op->glyph;
      node.limits = op->limits;
      node.font = op->isName ? TexFont::roman : TexFont::italic;
      return node;
    }
    if (const double mu = spaceInMu(name); mu != 0) {
      TexNode space;
      space.kind = TexNode::Kind::space;
      space.amount = mu;
      return space;
    }
    if (const auto accent = texAccent(name)) {
      TexNode node;
      node.kind = TexNode::Kind::accent;
      node.text = accent->glyph;
      node.wide = accent->wide;
      node.body = parseArgument();
      return node;
    }
    bool known = false;
    if (const TexFont font = textCommand(name, &known); known) {
      TexNode node;
      node.kind = TexNode::Kind::text;
      node.font = font;
      node.text = readRawGroup().remove(QLatin1Char('{')).remove(QLatin1Char('}'));
      return node;
    }
    if (const TexFont font = fontCommand(name, &known); known) {
      TexNode group;
      group.kind = TexNode::Kind::group;
      group.body = parseArgument();
      applyFont(group.body, font);
      return group;
    }
    if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*")) {
      TexNode node;
      node.kind = TexNode::Kind::bigOperator;
      node.atom = TexAtom::op;
      node.font = TexFont::roman;
      node.text = readRawGroup().remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('\\'));
      node.limits = name.endsWith(QLatin1Char('*'));
      return node;
    }
    if (name == QLatin1String("frac") || name == QLatin1String("dfrac") || name == QLatin1String("tfrac") ||
        name == QLatin1String("cfrac") || name.endsWith(QLatin1String("binom"))) {
      TexNode fraction;
      fraction.kind = TexNode::Kind::fraction;
      fraction.atom = TexAtom::inner;
      fraction.body = parseArgument();
      fraction.second = parseArgument();
      fraction.hasBar = !name.endsWith(QLatin1String("binom"));
      // \dfrac, \dbinom and \cfrac force display style, \tfrac and \tbinom text style; \frac and
      // \binom keep -1, which forces none.
      if (name.startsWith(QLatin1Char('d')) || name == QLatin1String("cfrac")) fraction.style = 0;
      if (name.startsWith(QLatin1Char('t'))) fraction.style = 1;
      if (fraction.hasBar) return fraction;
      // A binomial is a barless fraction between parentheses, so scripts that follow attach to the
      // delimited node, not to the fraction.
      TexNode delimited;
      delimited.kind = TexNode::Kind::delimited;
      delimited.atom = TexAtom::inner;
      delimited.text = QStringLiteral("(");
      delimited.right = QStringLiteral(")");
      delimited.body.push_back(std::move(fraction));
      return delimited;
    }
    if (name == QLatin1String("sqrt")) {
      TexNode root;
      root.kind = TexNode::Kind::root;
      skipSpaces();
      if (peek() == QLatin1Char('[')) {
        ++pos_;
        root.second = parseList(true);
        expect(']');
      }
      root.body = parseArgument();
      return root;
    }
    if (name == QLatin1String("overset") || name == QLatin1String("stackrel") || name == QLatin1String("underset")) {
      TexNode node;
      node.kind = TexNode::Kind::overUnder;
      node.over = name != QLatin1String("underset");
      // The annotation comes first in the source and the base second: \overset{a}{b} puts a in
      // second and b in body.
      node.second = parseArgument();
      node.body = parseArgument();
      node.atom = name == QLatin1String("stackrel") ? TexAtom::rel : TexAtom::ord;
      return node;
    }
    if (name == QLatin1String("left")) return parseLeftRight();
    if (const int size = bigSize(name); size > 0) {
      TexNode node;
      node.kind = TexNode::Kind::sizedDelimiter;
      node.scale = size;
      node.text = readDelimiter();
      node.atom = name.endsWith(QLatin1Char('l')) ? TexAtom::open
                  : name.endsWith(QLatin1Char('r')) ? TexAtom::close
                                                    : TexAtom::ord;
      return node;
    }
    if (name == QLatin1String("begin")) return parseEnvironment();
    static const QHash<QString, int> styles = {
        {QStringLiteral("displaystyle"), 0}, {QStringLiteral("textstyle"), 1},
        {QStringLiteral("scriptstyle"), 2},  {QStringLiteral("scriptscriptstyle"), 3}};
    if (styles.contains(name)) {
      TexNode node;
      node.kind = TexNode::Kind::styleChange;
      node.style = styles.value(name);
      return node;
    }
    if (name == QLatin1String("not")) {
      // A chain such as \not\not recurses with no list or argument in between, so it has to count
      // its own levels.
      const Level level(*this);
      TexNode negated = parseAtom();
      if (negated.kind != TexNode::Kind::symbol) fail("\\not before a non-symbol");
      // U+0338 is a combining slash and has to follow its base character. The atom class stays, so
      // a negated = still spaces as a relation.
      negated.text += QChar(0x0338);
      return negated;
    }
    fail("unknown command");
  }

  // Splits an optional l, r or m off the name: \Biggr is not in the table, loses its r, and Bigg
  // gives 4. Zero means the name is no size command.
  static int bigSize(const QString& name) {
    static const QHash<QString, int> sizes = {{QStringLiteral("big"), 1}, {QStringLiteral("Big"), 2},
                                              {QStringLiteral("bigg"), 3}, {QStringLiteral("Bigg"), 4}};
    for (const auto& suffix : {QString(), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("m")}) {
      if (name.endsWith(suffix) && sizes.contains(name.left(name.size() - suffix.size())))
        return sizes.value(name.left(name.size() - suffix.size()));
    }
    return 0;
  }

  // An inner \left consumes its own \right by recursion, so the one seen here belongs to this
  // call. Parts split by \middle share one body: \left( a \middle| b \right) holds a, the bar and
  // b.
  TexNode parseLeftRight() {
    TexNode node;
    node.kind = TexNode::Kind::delimited;
    node.atom = TexAtom::inner;
    node.text = readDelimiter();
    while (true) {
      TexList part = parseList(false);
      node.body.insert(node.body.end(), part.begin(), part.end());
      if (lookingAtCommand(QLatin1String("middle"))) {
        readCommandName();
        TexNode middle;
        middle.kind = TexNode::Kind::sizedDelimiter;
        middle.atom = TexAtom::rel;
        middle.scale = -1;  // as tall as the body
        middle.text = readDelimiter();
        node.body.push_back(std::move(middle));
        continue;
      }
      break;
    }
    if (!lookingAtCommand(QLatin1String("right"))) fail("\\left without \\right");
    readCommandName();
    node.right = readDelimiter();
    return node;
  }

  TexNode parseEnvironment() {
    const QString environment = readRawGroup();
    if (!matrixEnvironments().contains(environment)) fail("unknown environment");
    if (environment == QLatin1String("alignedat")) readRawGroup();
    TexNode node;
    node.kind = TexNode::Kind::matrix;
    node.atom = TexAtom::inner;
    node.environment = environment;
    std::vector<TexList> row;
    while (true) {
      row.push_back(parseList(false));
      skipSpaces();
      if (atEnd()) fail("unterminated environment");
      if (peek() == QLatin1Char('&')) {
        ++pos_;
        continue;
      }
      if (lookingAt(QLatin1String("\\\\"))) {
        pos_ += 2;
        skipSpaces();
        if (peek() == QLatin1Char('[')) readUntil(']');
        node.rows.push_back(std::move(row));
        // A moved-from vector has no guaranteed content, so clear makes row empty for the next
        // cells.
        row.clear();
        continue;
      }
      if (lookingAtCommand(QLatin1String("end"))) {
        readCommandName();
        if (readRawGroup() != environment) fail("mismatched \\end");
        break;
      }
      fail("unexpected token in environment");
    }
    // A trailing "\\" leaves one empty row behind, which TeX does not show.
    const bool emptyLastRow = row.size() == 1 && row.front().empty();
    if (!emptyLastRow || node.rows.empty()) node.rows.push_back(std::move(row));
    return node;
  }

  void readUntil(char c) {
    while (!atEnd() && peek() != QLatin1Char(c)) ++pos_;
    if (atEnd()) fail("unterminated option");
    ++pos_;
  }

  QString src_;
  qsizetype pos_ = 0;
  int expansions_ = 0;
  int depth_ = 0;
};

} // namespace

std::optional<TexFormula> parseTex(const QString& tex) {
  try {
    return TexFormula{TexParser(tex).parseAll()};
  } catch (const FormatException&) {
    // Only FormatException becomes an empty result; another exception, such as a failed
    // allocation, passes on to the caller.
    return std::nullopt;
  }
}

} // namespace corvane
