#pragma once

#include <QList>
#include <QString>

namespace corvane {

enum class MarkdownKind {
  document, paragraph, heading, bulletList, orderedList, listItem, blockquote, codeBlock, rule, table,
  tableRow, tableCell,
  text, softBreak, hardBreak, strong, emphasis, strike, underline, code, link, image,
  // Elements of the math and citation syntaxes, made after parsing from their placeholders.
  mathInline, mathBlock, arxivCitation,
};

struct MarkdownNode {
  MarkdownKind kind = MarkdownKind::document;
  // Text content: the text of text and code, the formula of math, the citation's text.
  QString text;
  // The href of a link, the arXiv id of a citation, the source with delimiters of math.
  QString attribute;
  int level = 0;        // heading level
  bool display = false;  // math-inline written with display delimiters
  QList<MarkdownNode> children;

  bool isBlock() const;
};

// The text of a node and everything below it, without markup.
QString plainContent(const MarkdownNode& node);

// Parses CommonMark with strike-through and tables; raw HTML is kept as text, never as markup.
// md4c's own math spans are off: the application's math syntaxes run before it.
MarkdownNode parseMarkdown(const QString& text);

} // namespace corvane
