#pragma once

#include "view/markdown_tree.h"
#include "view/styled_text.h"

namespace corvane {

// Inline markdown with math and citations as spans in `style`: strong is bold, emphasis
// italic, strike-through struck, code monospace; links with an allowed scheme and citations
// are clickable, a citation inside a link takes the link's address. `link` is the address of
// an enclosing link, if any.
StyledSpans markdownToInlineSpans(const QString& text, const SpanStyle& style, const QUrl& link = {});

// The same for inline nodes already parsed.
StyledSpans inlineNodesToSpans(const QList<MarkdownNode>& nodes, const SpanStyle& style, const QUrl& link = {});

// Notes in the application's HTML subset as spans: the tag walk of the editor document, with the
// text between tags read as inline markdown; breaks become "\n" spans and trailing blank spans
// go.
StyledSpans htmlToStyledText(const QString& html);

} // namespace corvane
