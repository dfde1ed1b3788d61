#pragma once

#include "view/markdown_tree.h"

#include <QRegularExpression>
#include <QString>

namespace corvane {

// Inline math: \[..\] and $$..$$ (display), \(..\) and single dollars on one line (inline).
const QRegularExpression& inlineMathPattern();
// arXiv citations: new-style ids with an optional version, and old-style archive/number ids.
const QRegularExpression& arxivCitationPattern();

// Markdown with the application's math and citation syntaxes: display blocks opened by a line
// that starts with $$ or \[ and closed by the same kind at the end of a line, inline math and
// citations. They become math-block, math-inline and arxiv-citation nodes; inside code they
// stay source text.
MarkdownNode parseMathMarkdown(const QString& markdown);

// The same syntaxes over one run of inline text: markdown block markers at the start of a line
// (headings, lists, quotes, rules, indented code) stay text. The result is one paragraph.
MarkdownNode parseInlineMathMarkdown(const QString& text);

} // namespace corvane
