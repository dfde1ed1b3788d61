/*
 * Turns markdown into a flat run of paragraphs. Formulas are first swapped for tokens, the rest is
 * parsed into a tree, and the tree is written out: writeBlock descends through the block nodes and
 * appends to one string, while inlineHtml returns the markup inside a paragraph. The formulas come
 * back last, since the parser would otherwise read their underscores and backslashes as markup.
 */
#include "view/markdown_to_app_html.h"

#include "model/html_subset_text.h"
#include "view/link_scheme.h"
#include "view/markdown_tree.h"
#include "view/placeholder_table.h"

namespace corvane {
namespace {

QString inlineHtml(const QList<MarkdownNode>& nodes);

QString inlineHtml(const MarkdownNode& node) {
  const auto wrapped = [&](const char* tag) {
    // Both texts go in through one arg call, so a "%1" inside the content is not taken for a place
    // marker.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), inlineHtml(node.children));
  };
  switch (node.kind) {
    case MarkdownKind::text: return escapeHtmlTextContent(node.text);
    case MarkdownKind::softBreak: return QStringLiteral("\n");
    case MarkdownKind::hardBreak: return QStringLiteral("<br>");
    case MarkdownKind::strong: return wrapped("b");
    case MarkdownKind::emphasis: return wrapped("i");
    case MarkdownKind::strike: return wrapped("s");
    case MarkdownKind::code: return escapeHtmlTextContent(plainContent(node));
    case MarkdownKind::link:
      // A link with a refused scheme keeps its label and loses only the address.
      if (!isAllowedLinkScheme(node.attribute)) return inlineHtml(node.children);
      return QStringLiteral("<a href=\"%1\">%2</a>").arg(escapeHtmlText(node.attribute), inlineHtml(node.children));
    // Kinds without a tag here, such as underline and image, give just their children.
    default: return inlineHtml(node.children);
  }
}

QString inlineHtml(const QList<MarkdownNode>& nodes) {
  QString html;
  for (const MarkdownNode& node : nodes) html += inlineHtml(node);
  return html;
}

QString paragraph(const QString& inner) { return QStringLiteral("<p>") + inner + QStringLiteral("</p>"); }

void writeBlock(const MarkdownNode& block, QString& html);

// One bullet paragraph per item from its own text; lists nested in the item follow as their
// own bullets instead of running into the item's line.
void writeListItem(const MarkdownNode& item, QString& html) {
  QString inner;
  QList<const MarkdownNode*> nested;
  for (const MarkdownNode& child : item.children) {
    if (child.kind == MarkdownKind::bulletList || child.kind == MarkdownKind::orderedList) {
      nested.append(&child);
      continue;
    }
    // Loose items hold paragraphs, tight ones bare inline nodes; the space keeps two paragraphs
    // from running together in the one bullet.
    if (!inner.isEmpty() && child.isBlock()) inner += QLatin1Char(' ');
    inner += child.isBlock() ? inlineHtml(child.children) : inlineHtml(child);
  }
  // An item holding nothing but a nested list gets no bullet of its own.
  if (!inner.trimmed().isEmpty()) html += paragraph(QStringLiteral("• ") + inner);
  for (const MarkdownNode* list : nested) writeBlock(*list, html);
}

void writeBlock(const MarkdownNode& block, QString& html) {
  switch (block.kind) {
    case MarkdownKind::heading: html += paragraph(QStringLiteral("<b>") + inlineHtml(block.children) + QStringLiteral("</b>")); break;
    case MarkdownKind::bulletList:
    case MarkdownKind::orderedList:
      for (const MarkdownNode& item : block.children) writeListItem(item, html);
      break;
    case MarkdownKind::blockquote:
      for (const MarkdownNode& child : block.children) writeBlock(child, html);
      break;
    case MarkdownKind::codeBlock:
      if (const QString code = plainContent(block).trimmed(); !code.isEmpty()) html += paragraph(escapeHtmlTextContent(code));
      break;
    case MarkdownKind::rule: break;
    case MarkdownKind::table:
      for (const MarkdownNode& row : block.children) writeBlock(row, html);
      break;
    case MarkdownKind::tableRow: {
      QStringList cells;
      for (const MarkdownNode& cell : block.children) cells.append(inlineHtml(cell.children));
      html += paragraph(cells.join(QStringLiteral(" | ")));
      break;
    }
    default: html += paragraph(inlineHtml(block.children)); break;
  }
}

} // namespace

QString markdownToAppHtml(const QString& markdown) {
  if (markdown.trimmed().isEmpty()) return {};
  // The double dollar alternative comes before the single one, and the lookarounds keep a single
  // dollar from pairing with half of a double one. A formula may span lines.
  static const QRegularExpression math(
      QStringLiteral("\\$\\$.*?\\$\\$|\\\\\\[.*?\\\\\\]|\\\\\\(.*?\\\\\\)|(?<!\\$)\\$(?!\\$).*?(?<!\\$)\\$(?!\\$)"),
      QRegularExpression::DotMatchesEverythingOption);
  PlaceholderTable formulas(QStringLiteral("CVXMATH"));
  const QString protectedText = formulas.protect(formulas.guardExistingTokens(markdown), math);
  QString html;
  // The tree is a temporary; it lives through the loop because the range is directly a member of
  // it.
  for (const MarkdownNode& block : parseMarkdown(protectedText).children) writeBlock(block, html);
  // The formulas bypassed the escaping in inlineHtml, so they are escaped as they are put back.
  return formulas.restore(html, escapeHtmlTextContent);
}

} // namespace corvane
