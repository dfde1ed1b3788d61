/*
 * Recognises math and arXiv citations before the markdown parser can take their characters for
 * markup. A SyntaxPass replaces each with a token and remembers the node it stands for; after
 * parsing, expand walks the tree and puts the nodes, or inside code the source text, where the
 * tokens are. One pass serves one text, and its steps have a fixed order: guard, display blocks
 * where wanted, inline syntax, parse, expand.
 */
#include "view/math_markdown.h"

#include "view/placeholder_table.h"
#include "view/regex_replace.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace corvane {

const QRegularExpression& inlineMathPattern() {
  // The groups are counted on by protectInlineSyntax: 1 and 2 are the display forms, 3 and 4 the
  // inline ones. The display forms may span lines, the inline ones not.
  static const QRegularExpression pattern(
      QStringLiteral("\\\\\\[([\\s\\S]+?)\\\\\\]|\\$\\$([\\s\\S]+?)\\$\\$|\\\\\\((.+?)\\\\\\)|"
                     "(?<!\\$)\\$(?!\\$)([^\\n]+?)(?<!\\$)\\$(?!\\$)"),
      QRegularExpression::MultilineOption);
  return pattern;
}

const QRegularExpression& arxivCitationPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("arXiv:\\s?(\\d{4}\\.\\d{4,5}(?:v\\d+)?|[a-z-]+(?:\\.[A-Z]{2})?/\\d{7})"),
      QRegularExpression::MultilineOption);
  return pattern;
}

namespace {

// Math and citations in one scan, so that whichever starts first wins and a citation inside a
// formula stays part of it.
const QRegularExpression& inlineSyntaxPattern() {
  // The outer groups capture nothing, so math keeps groups 1 to 4 and the citation id becomes
  // group 5. A capturing group added to either pattern shifts these numbers.
  static const QRegularExpression pattern(
      QStringLiteral("(?:%1)|(?:%2)").arg(inlineMathPattern().pattern(), arxivCitationPattern().pattern()),
      QRegularExpression::MultilineOption);
  return pattern;
}

// Holds the tokens of one text and the nodes made for them. Both protect methods share the table,
// so an index names one piece whichever of them kept it.
class SyntaxPass {
 public:
  QString protectDisplayBlocks(const QString& text);
  QString protectInlineSyntax(const QString& text);
  void expand(MarkdownNode& node) const;

  QString guard(const QString& text) { return table_.guardExistingTokens(text); }

 private:
  QString restoreSource(const QString& text) const {
    return table_.restore(text, [](const QString& piece) { return piece; });
  }
  QList<MarkdownNode> splitText(const QString& text) const;

  PlaceholderTable table_{QStringLiteral("CVXEL")};
  // Nodes by the index of their piece in the table. A piece without an entry goes back into the
  // tree as its source text.
  QHash<int, MarkdownNode> elements_;
};

// Counts whitespace characters of any sort, tabs included, so the result is a length to cut at and
// not a column.
qsizetype leadingSpaces(const QString& line) {
  qsizetype n = 0;
  while (n < line.size() && line.at(n).isSpace()) ++n;
  return n;
}

QString SyntaxPass::protectDisplayBlocks(const QString& text) {
  static const QRegularExpression opener(QStringLiteral("^\\s*(\\$\\$|\\\\\\[)"));
  static const QRegularExpression fence(QStringLiteral("^\\s*(`{3,}|~{3,})"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // For each line, the first line from it on that holds each closer: an opener never closed
  // would otherwise search all the rest of the text, once per opener.
  const auto nextLinesWith = [&lines](const QString& closer) {
    std::vector<qsizetype> next(size_t(lines.size()) + 1, -1);
    for (qsizetype j = lines.size() - 1; j >= 0; --j) next[size_t(j)] = lines[j].contains(closer) ? j : next[size_t(j) + 1];
    return next;
  };
  const std::vector<qsizetype> nextDollars = nextLinesWith(QStringLiteral("$$"));
  const std::vector<qsizetype> nextBracket = nextLinesWith(QStringLiteral("\\]"));
  QStringList out;
  QString openFence;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // Fenced lines are copied as they are, so a line starting with dollars inside code opens no
    // block.
    if (!openFence.isEmpty()) {
      if (line.trimmed().startsWith(openFence)) openFence.clear();
      out.append(line);
      continue;
    }
    if (const auto f = fence.match(line); f.hasMatch()) {
      openFence = f.captured(1);
      out.append(line);
      continue;
    }
    const auto open = opener.match(line);
    if (!open.hasMatch()) {
      out.append(line);
      continue;
    }
    const QString closer = open.captured(1) == QLatin1String("$$") ? QStringLiteral("$$") : QStringLiteral("\\]");
    // The first closer after the opener decides: it must end its line, or this is no block.
    qsizetype closeLine = -1;
    // The search starts behind the opener, because "$$" would otherwise find itself as its own
    // closer.
    qsizetype closeAt = lines[i].indexOf(closer, open.capturedEnd(1));
    if (closeAt >= 0) {
      closeLine = i;
    } else {
      // The opener's own line is already searched, so the lookup begins on the next one.
      closeLine = (closer == QLatin1String("$$") ? nextDollars : nextBracket)[size_t(i) + 1];
      if (closeLine >= 0) closeAt = lines[closeLine].indexOf(closer);
    }
    // A line such as "$$x$$ holds" fails here and is left for the inline scan, which takes the
    // formula out of it.
    if (closeLine < 0 || !lines[closeLine].mid(closeAt + closer.size()).trimmed().isEmpty()) {
      out.append(line);
      continue;
    }
    QStringList body = lines.mid(i, closeLine - i + 1);
    // The end is cut before the start, because for a block on one line both are the same string
    // and closeAt counts from its uncut beginning. In "  $$x$$" the opener is at 2 and the closer
    // at 5: the first 7 characters are kept, then those from 2 on, which leaves "$$x$$" and the
    // formula "x".
    body.last() = body.last().left(closeAt + closer.size());
    body.first() = body.first().mid(open.capturedStart(1));
    const QString source = body.join(QLatin1Char('\n'));
    const QString tex = source.mid(open.capturedLength(1), source.size() - open.capturedLength(1) - closer.size()).trimmed();
    const QString token = table_.keep(source);
    // The piece just kept is the last in the table, so its index is the size less one.
    elements_.insert(table_.size() - 1, MarkdownNode{.kind = MarkdownKind::mathBlock, .text = tex, .attribute = source});
    // The token stands alone as a paragraph at the opener's indent, so it stays inside a list item.
    const QString indent = line.left(leadingSpaces(line));
    out << QString() << indent + token << QString();
    // The loop goes on after the closing line, so the block's inner lines are not looked at again.
    i = closeLine;
  }
  return out.join(QLatin1Char('\n'));
}

QString SyntaxPass::protectInlineSyntax(const QString& text) {
  return table_.protect(text, inlineSyntaxPattern(), [this](int index, const QRegularExpressionMatch& match) {
    // A group that took no part in the match starts at -1, which tells a citation from math.
    if (match.capturedStart(5) >= 0) {
      elements_.insert(index, MarkdownNode{.kind = MarkdownKind::arxivCitation, .text = match.captured(),
                                           .attribute = match.captured(5)});
      return;
    }
    for (int group = 1; group <= 4; ++group) {
      if (match.capturedStart(group) < 0) continue;
      const QString formula = match.captured(group).trimmed();
      // A blank formula makes no element: its source stays as text.
      if (formula.isEmpty()) return;
      elements_.insert(index, MarkdownNode{.kind = MarkdownKind::mathInline, .text = formula,
                                           .attribute = match.captured(), .display = group <= 2});
      return;
    }
  });
}

// Cuts a run of text at its tokens and returns nodes in the same order. Neighbouring pieces that
// remain text are joined, so a token that turns back into source does not split the run.
QList<MarkdownNode> SyntaxPass::splitText(const QString& text) const {
  QList<MarkdownNode> nodes;
  auto appendText = [&nodes](const QString& piece) {
    if (piece.isEmpty()) return;
    if (!nodes.isEmpty() && nodes.last().kind == MarkdownKind::text) nodes.last().text += piece;
    else nodes.append(MarkdownNode{.kind = MarkdownKind::text, .text = piece});
  };
  qsizetype position = 0;
  auto it = table_.tokenPattern().globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    appendText(text.mid(position, match.capturedStart() - position));
    const int index = match.captured(1).toInt();
    // A token with a node becomes that node, one without gives its source back, and an index the
    // table does not have leaves the characters as they stand.
    if (const auto element = elements_.constFind(index); element != elements_.constEnd()) nodes.append(*element);
    else appendText(index < table_.size() ? table_.piece(index) : match.captured());
    position = match.capturedEnd();
  }
  appendText(text.mid(position));
  return nodes;
}

// Works depth first and in place. The recursion is as deep as the tree, which parseMarkdown
// limits.
void SyntaxPass::expand(MarkdownNode& node) const {
  if (node.kind == MarkdownKind::code || node.kind == MarkdownKind::codeBlock) {
    for (MarkdownNode& child : node.children) child.text = restoreSource(child.text);
    return;
  }
  // An address may hold dollar signs that matched as math, so it gets its source back before
  // anyone uses it.
  if (node.kind == MarkdownKind::link || node.kind == MarkdownKind::image) node.attribute = restoreSource(node.attribute);
  QList<MarkdownNode> children;
  for (MarkdownNode& child : node.children) {
    if (child.kind != MarkdownKind::text) {
      // The child is expanded before it is appended, since the list receives a copy.
      expand(child);
      children.append(child);
      continue;
    }
    children.append(splitText(child.text));
  }
  node.children = children;
  // A paragraph holding nothing but a display block is that block.
  if (node.kind == MarkdownKind::paragraph && node.children.size() == 1 &&
      node.children.first().kind == MarkdownKind::mathBlock) {
    node = node.children.first();
  }
}

// Block markers at the start of a line escaped, so that the parser reads the line as text; the
// inline meaning of "*", "_" and backticks is kept where they are no block marker.
QString escapeBlockMarkers(const QString& text) {
  // Groups 3 and 4 look ahead: "- x" and "---" are escaped, while "**bold**" at the start of a
  // line stays emphasis.
  static const QRegularExpression marker(
      QStringLiteral("^([ \\t]*)(?:([#>=|])|([-+*])(?=\\s|$)|([-*_])(?=[-*_ \\t]*$)|(`{3}|~{3})|(\\d{1,9})([.)]))"),
      QRegularExpression::MultilineOption);
  return replaceMatches(text, marker, [](const QRegularExpressionMatch& m) {
    // Leading spaces would make indented code: they are kept as no-break spaces.
    const QString indent(m.capturedLength(1), QChar(0xA0));
    // A backslash before a digit escapes nothing, so it goes before the delimiter: "12. x" becomes
    // "12\. x".
    if (m.capturedStart(6) >= 0) return indent + m.captured(6) + QLatin1Char('\\') + m.captured(7);
    for (int group = 2; group <= 5; ++group) {
      if (m.capturedStart(group) >= 0) return indent + QLatin1Char('\\') + m.captured(group);
    }
    return m.captured();
  });
}

} // namespace

MarkdownNode parseMathMarkdown(const QString& markdown) {
  SyntaxPass pass;
  // Display blocks go before the inline scan, which would otherwise take the same dollars as
  // inline math. Guarding comes first of all, so that text that already looks like a token is
  // dealt with before real tokens are added.
  MarkdownNode root = parseMarkdown(pass.protectInlineSyntax(pass.protectDisplayBlocks(pass.guard(markdown))));
  pass.expand(root);
  return root;
}

MarkdownNode parseInlineMathMarkdown(const QString& text) {
  SyntaxPass pass;
  // Markers are escaped only once the formulas are tokens, so a formula line beginning with "=" or
  // "-" gets no backslash.
  const MarkdownNode root = parseMarkdown(escapeBlockMarkers(pass.protectInlineSyntax(pass.guard(text))));
  MarkdownNode paragraph{.kind = MarkdownKind::paragraph};
  // Blank lines still split the text into several blocks. Only their children are kept, with a
  // soft break between blocks, so the kind of each block does not matter.
  for (const MarkdownNode& block : root.children) {
    if (!paragraph.children.isEmpty()) paragraph.children.append(MarkdownNode{.kind = MarkdownKind::softBreak});
    paragraph.children.append(block.children);
  }
  // Display blocks are not looked for on this path, so no math-block arises and expand leaves the
  // node a paragraph.
  pass.expand(paragraph);
  return paragraph;
}

} // namespace corvane
