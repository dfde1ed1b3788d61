/*
 * Scans HTML once with a tag pattern and reports the text between tags and the line breaks to a
 * visitor. One TextAttributes value is carried through the whole walk: handleTag changes it, and
 * the next piece of text is reported with it. No tree is built and nesting is not checked, so
 * badly nested tags still give a result.
 */
#include "view/html_subset_walker.h"

#include "view/html_entities.h"
#include "view/link_scheme.h"

#include <QRegularExpression>

namespace corvane {
namespace {

const QRegularExpression& tagPattern() {
  // A "<" with no ">" after it does not match and stays in the text.
  static const QRegularExpression pattern(QStringLiteral("<[^>]+>"));
  return pattern;
}

const QRegularExpression& hrefPattern() {
  static const QRegularExpression pattern(QStringLiteral("href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

QString allowedHref(const QString& tagBody) {
  const QRegularExpressionMatch match = hrefPattern().match(tagBody);
  if (!match.hasMatch()) return {};
  // The start is -1 when the double-quoted branch took no part, which tells an empty double-quoted
  // href from a single-quoted one.
  const QString raw = match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2);
  // Decoded before the scheme test, so the test sees the same address that is returned.
  const QString href = decodeHtmlEntities(raw).trimmed();
  return isAllowedLinkScheme(href) ? href : QString();
}

struct TagAttribute {
  const char* name;
  TextAttribute attribute;
};

constexpr TagAttribute kTagAttributes[] = {
    {"b", TextAttribute::bold},       {"strong", TextAttribute::bold},   {"i", TextAttribute::italic},
    {"em", TextAttribute::italic},    {"u", TextAttribute::underline},   {"s", TextAttribute::strike},
    {"strike", TextAttribute::strike}, {"del", TextAttribute::strike},   {"mark", TextAttribute::background},
    {"a", TextAttribute::link},
};

bool isBreakTag(const QString& name, bool closing) {
  if (name == QLatin1String("br")) return true;
  // Opening block tags give no break; only their closing forms end a line.
  return closing && (name == QLatin1String("p") || name == QLatin1String("div") || name == QLatin1String("li"));
}

void handleTag(const QString& rawTag, TextAttributes& attributes, const HtmlSubsetVisitor& visitor) {
  QString body = rawTag.mid(1, rawTag.size() - 2).trimmed();
  const bool closing = body.startsWith(QLatin1Char('/'));
  if (closing) body = body.mid(1).trimmed();
  // The name stops at the first character that is neither letter nor digit, so "br/" gives "br". A
  // comment starts with "!", gives an empty name and is skipped.
  qsizetype end = 0;
  while (end < body.size() && body.at(end).isLetterOrNumber()) ++end;
  const QString name = body.left(end).toLower();
  if (name.isEmpty()) return;

  if (isBreakTag(name, closing)) {
    if (visitor.lineBreak) visitor.lineBreak();
    return;
  }
  for (const TagAttribute& entry : kTagAttributes) {
    if (name != QLatin1String(entry.name)) continue;
    if (closing) {
      attributes.clear(entry.attribute);
    } else if (entry.attribute == TextAttribute::link) {
      const QString href = allowedHref(body);
      // A refused href leaves the attributes as they were, so a link already in force goes on.
      if (!href.isEmpty()) attributes.set(TextAttribute::link, href);
    } else {
      attributes.set(entry.attribute);
    }
    return;
  }
}

} // namespace

void walkHtmlSubset(const QString& html, const HtmlSubsetVisitor& visitor) {
  TextAttributes attributes;
  auto emitText = [&](qsizetype from, qsizetype to) {
    if (to <= from) return;
    const QString text = decodeHtmlEntities(html.mid(from, to - from));
    if (!text.isEmpty() && visitor.text) visitor.text(text, attributes);
  };
  qsizetype position = 0;
  auto it = tagPattern().globalMatch(html);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // Text goes out before its following tag is handled, because it belongs to the attributes in
    // force ahead of that tag.
    emitText(position, match.capturedStart());
    handleTag(match.captured(), attributes, visitor);
    position = match.capturedEnd();
  }
  emitText(position, html.size());
}

} // namespace corvane
