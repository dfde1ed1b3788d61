/*
 * Flattens inline markdown trees, and HTML notes with markdown inside, into a flat list of styled
 * spans. appendSpans and appendChildren recurse into each other, handing the style and the
 * enclosing link down while the leaves append to one shared list. For notes, the HTML walk
 * supplies the outer style and link, and each piece of text between tags is parsed as markdown by
 * itself, so markdown markers cannot pair up across a tag.
 */
#include "view/inline_spans.h"

#include "view/arxiv_abstract_url.h"
#include "view/html_subset_walker.h"
#include "view/link_scheme.h"
#include "view/math_markdown.h"

namespace corvane {
namespace {

void appendSpans(const MarkdownNode& node, SpanStyle style, const QUrl& link, StyledSpans& spans);

void appendChildren(const MarkdownNode& node, const SpanStyle& style, const QUrl& link, StyledSpans& spans) {
  for (const MarkdownNode& child : node.children) appendSpans(child, style, link, spans);
}

// The style comes by value: a node changes its own copy for its children, and its siblings keep
// the style of the parent.
void appendSpans(const MarkdownNode& node, SpanStyle style, const QUrl& link, StyledSpans& spans) {
  switch (node.kind) {
    case MarkdownKind::text:
    case MarkdownKind::softBreak: {
      const QString text = node.kind == MarkdownKind::text ? node.text : QStringLiteral(" ");
      // Text joins the previous span only when style and target both match, and never a math span,
      // whose text stands for its formula.
      if (!spans.isEmpty() && !spans.last().isMath && spans.last().style == style && spans.last().target == link)
        spans.last().text += text;
      else
        spans.append({.text = text, .style = style, .target = link});
      return;
    }
    case MarkdownKind::hardBreak: spans.append({.text = QStringLiteral("\n"), .style = style, .target = link}); return;
    case MarkdownKind::strong: style.bold = true; break;
    case MarkdownKind::emphasis: style.italic = true; break;
    case MarkdownKind::strike: style.strike = true; break;
    case MarkdownKind::underline: style.underline = true; break;
    case MarkdownKind::code: style.code = true; break;
    case MarkdownKind::link:
      // The link's own address replaces the enclosing one for its children. With a refused scheme
      // the children are still shown, under whatever link was already in force.
      if (isAllowedLinkScheme(node.attribute)) {
        appendChildren(node, style, QUrl(node.attribute.trimmed()), spans);
        return;
      }
      break;
    case MarkdownKind::arxivCitation:
      spans.append({.text = node.text, .style = style, .target = link.isEmpty() ? arxivAbstractUrl(node.attribute) : link});
      return;
    case MarkdownKind::mathInline:
    case MarkdownKind::mathBlock: {
      // A block is always display math; an inline node is only when its own flag says so.
      const bool display = node.kind == MarkdownKind::mathBlock || node.display;
      spans.append({.text = node.attribute, .style = style, .target = link, .isMath = true,
                    .math = {display ? ContentSpanKind::displayMath : ContentSpanKind::inlineMath, node.text, node.attribute}});
      return;
    }
    default: break;
  }
  appendChildren(node, style, link, spans);
}

} // namespace

StyledSpans inlineNodesToSpans(const QList<MarkdownNode>& nodes, const SpanStyle& style, const QUrl& link) {
  StyledSpans spans;
  for (const MarkdownNode& node : nodes) appendSpans(node, style, link, spans);
  return spans;
}

StyledSpans markdownToInlineSpans(const QString& text, const SpanStyle& style, const QUrl& link) {
  // The parser trims a paragraph, but the spaces around a piece of a note separate it from its
  // neighbours ("<b>bold </b>plain"), so they are put back.
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace()) ++start;
  qsizetype end = text.size();
  while (end > start && text.at(end - 1).isSpace()) --end;
  QList<MarkdownNode> nodes;
  // For " a " this gives the three nodes " ", "a" and " ". Text of blanks only is added whole
  // here, as start has then reached the end and the two steps below add nothing.
  if (start > 0) nodes.append({.kind = MarkdownKind::text, .text = text.left(start)});
  if (end > start) nodes.append(parseInlineMathMarkdown(text.mid(start, end - start)).children);
  if (end < text.size() && end > 0) nodes.append({.kind = MarkdownKind::text, .text = text.mid(end)});
  return inlineNodesToSpans(nodes, style, link);
}

StyledSpans htmlToStyledText(const QString& html) {
  StyledSpans spans;
  walkHtmlSubset(html, {
      .text = [&](const QString& text, const TextAttributes& a) {
        const SpanStyle style{.bold = a.bold, .italic = a.italic, .underline = a.underline, .strike = a.strike,
                              .marked = !a.background.isEmpty()};
        // The address needs no scheme test here, since the walker sets a link only after testing
        // it.
        spans.append(markdownToInlineSpans(text, style, a.link.isEmpty() ? QUrl() : QUrl(a.link)));
      },
      .lineBreak = [&] { spans.append({.text = QStringLiteral("\n")}); },
  });
  while (!spans.isEmpty() && !spans.last().isMath && spans.last().text.trimmed().isEmpty()) spans.removeLast();
  return spans;
}

} // namespace corvane
