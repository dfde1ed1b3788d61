/*
 * Converts note and detail markup to a tree rooted at `html` and back to the short form the map
 * stores. Parsing moves from strict to lenient, so text that is not well-formed XML still yields a
 * tree. Since that can alter the text, the result is written, parsed again and compared with the
 * original to decide whether the exact value must be stored separately.
 */
#include "interchange/freeplane/rich_content.h"

#include <QRegularExpression>

namespace corvane {

namespace {

// The wrapper supplies the single root XML needs, so plain text or several paragraphs in a row can
// parse.
std::optional<ParsedXml> wrappedInBody(const QString& markup) {
  return tryParseXmlElement(QStringLiteral("<html><body>") + markup + QStringLiteral("</body></html>"));
}

// Matches "<br>" and "<BR >", but not a br with attributes.
QString withClosedLineBreaks(const QString& markup) {
  static const QRegularExpression lineBreak(QStringLiteral("<br\\s*>"), QRegularExpression::CaseInsensitiveOption);
  QString closed = markup;
  return closed.replace(lineBreak, QStringLiteral("<br/>"));
}

// A letter must follow "<" or "</", so "a < b" keeps its sign.
QString withoutTags(const QString& markup) {
  static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^<>]*>"));
  QString text = markup;
  return text.remove(tag);
}

} // namespace

ParsedXml richContentTree(const QString& value) {
  const QString trimmed = value.trimmed();
  // A well-formed root other than html, such as a single p, falls through to the wrapping below.
  if (auto document = tryParseXmlElement(trimmed); document && document->tree.item(document->root).name == u"html")
    return std::move(*document);
  if (auto wrapped = wrappedInBody(trimmed)) return std::move(*wrapped);
  if (auto wrapped = wrappedInBody(withClosedLineBreaks(trimmed))) return std::move(*wrapped);
  // Last resort when no parse succeeds: the tags go and the text stays in one paragraph, so "a
  // <b>c" becomes "a c".
  ParsedXml plain;
  plain.root = plain.tree.addElement(QStringLiteral("html"));
  const auto paragraph = plain.tree.appendElement(plain.tree.appendElement(plain.root, QStringLiteral("body")), QStringLiteral("p"));
  const QString text = withoutTags(trimmed);
  if (!text.isEmpty()) plain.tree.append(paragraph, plain.tree.addText(text));
  return plain;
}

QString toRichContentHtml(const QString& value) {
  const ParsedXml content = richContentTree(value);
  return content.tree.writeCompact(content.root);
}

QString richContentInnerHtml(const XmlTree& tree, XmlTree::Index element) {
  const auto& html = tree.item(element);
  std::optional<XmlTree::Index> onlyElement;
  int elements = 0;
  for (const auto child : html.children) {
    if (!tree.item(child).isText) {
      ++elements;
      onlyElement = child;
    }
  }
  // The wrapper is dropped only if nothing is lost with it: a head element or an attribute on html
  // or body keeps the whole markup.
  if (html.attributes.isEmpty() && elements == 1) {
    const auto& body = tree.item(*onlyElement);
    if (body.name == u"body" && body.attributes.isEmpty()) return tree.writeCompactChildren(*onlyElement);
  }
  return tree.writeCompact(element);
}

bool needsAppDataCopy(const QString& value, const ParsedXml& richContent) {
  const auto readBack = tryParseXmlElement(richContent.tree.writeCompact(richContent.root));
  if (!readBack) return true;
  // An exact comparison: "<br>" comes back closed and surrounding spaces come back trimmed, so
  // both need the copy.
  return richContentInnerHtml(readBack->tree, readBack->root) != value;
}

bool needsAppDataCopy(const std::optional<QString>& value) {
  if (!value) return false;
  if (value->trimmed().isEmpty()) return true;
  return needsAppDataCopy(*value, richContentTree(*value));
}

} // namespace corvane
