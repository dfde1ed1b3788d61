/*
 * Builds, copies and writes XML trees whose items lie in one list and refer to each other by
 * index. A new item belongs to no parent until it is appended, and writing starts from a given
 * root, so an item that was never appended below it stays out of the output. Copying and writing
 * keep their own stacks, so deep nesting costs heap memory and not call depth. Text and attribute
 * values are held raw and mended and escaped only while writing, so callers must not escape them
 * first.
 */
#include "interchange/freeplane/xml_tree.h"

#include "app/log/errors.h"
#include "interchange/strict_xml.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace corvane {

namespace {

// Deeper levels keep the indentation of this one: indenting a long chain level by level would make
// the file grow with the square of its depth.
constexpr int maxIndentedDepth = 64;

bool keptControl(char16_t unit) { return unit == u'\t' || unit == u'\n' || unit == u'\r'; }

// True for any surrogate, even one in a proper pair, so text with an emoji takes the slower path
// in xmlCharacters and comes out of it unchanged. Other text is returned without building a copy.
bool needsMending(const QString& text) {
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if ((unit < 0x20 && !keptControl(unit)) || unit == 0xFFFE || unit == 0xFFFF || QChar::isSurrogate(unit)) return true;
  }
  return false;
}

// Only the values are escaped. Names go out as they stand, so they must already be valid XML
// names.
void appendAttributes(QString& out, const XmlTree::Item& element) {
  for (const auto& [name, value] : element.attributes) {
    out += u' ';
    out += name;
    out += QStringLiteral("=\"");
    out += escapeXmlAttribute(value);
    out += u'"';
  }
}

// Leaves the tag unfinished: the caller adds the end that fits an empty or a filled element.
void appendOpening(QString& out, const XmlTree::Item& element) {
  out += u'<';
  out += element.name;
  appendAttributes(out, element);
}

void appendClosing(QString& out, const XmlTree::Item& element) {
  out += QStringLiteral("</");
  out += element.name;
  out += u'>';
}

} // namespace

// The index stays valid while the tree grows, because items are only added at the end. A reference
// got from item() does not, since the list may move in memory.
XmlTree::Index XmlTree::addElement(QString name) {
  items_.push_back(Item{false, std::move(name), {}, {}, false});
  return Index(items_.size() - 1);
}

XmlTree::Index XmlTree::addText(QString text) {
  items_.push_back(Item{true, std::move(text), {}, {}, false});
  return Index(items_.size() - 1);
}

XmlTree::Index XmlTree::appendElement(Index parent, QString name) {
  const Index element = addElement(std::move(name));
  append(parent, element);
  return element;
}

// Adds at the end without looking for an earlier attribute of that name, so a caller sets each
// name once per element.
void XmlTree::setAttribute(Index element, QString name, QString value) {
  items_[element].attributes.append({std::move(name), std::move(value)});
}

// `other` must be a different tree: `source` still refers into its list after this list has grown.
XmlTree::Index XmlTree::copyFrom(const XmlTree& other, Index from) {
  struct Step {
    Index source;
    Index targetParent;  // -1 for the copied item itself
  };
  Index copied = -1;
  std::vector<Step> stack{{from, -1}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const Item& source = other.items_[step.source];
    // The child list starts empty because the source's indices mean nothing in this tree; it fills
    // as each child is copied and appended to its new parent.
    items_.push_back(Item{source.isText, source.name, source.attributes, {}, source.compactContent});
    const Index target = Index(items_.size() - 1);
    if (step.targetParent < 0) {
      copied = target;
    } else {
      append(step.targetParent, target);
    }
    // Pushed last to first, so the first child is popped first and the copy keeps the order.
    for (auto child = source.children.rbegin(); child != source.children.rend(); ++child) stack.push_back({*child, target});
  }
  return copied;
}

void XmlTree::writeInto(QString& out, Index root, bool indented) const {
  struct Step {
    Index item;
    int depth;
    bool closing;
  };
  std::vector<Step> stack{{root, 0, false}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const Item& item = items_[step.item];
    // A line at depth 3 gets 6 spaces; depths 64 and 100 both get 128.
    if (indented) out += QString(std::min(step.depth, maxIndentedDepth) * 2, u' ');
    if (step.closing) {
      appendClosing(out, item);
    } else if (item.isText) {
      out += escapeXmlText(item.name);
    } else if (item.children.empty()) {
      appendOpening(out, item);
      out += QStringLiteral("/>");
    } else {
      appendOpening(out, item);
      out += u'>';
      // The closing tag is written here and not pushed as a step, since a step would put
      // indentation between the content and the tag.
      if (indented && item.compactContent) {
        for (const Index child : item.children) writeInto(out, child, false);
        appendClosing(out, item);
      } else {
        // The closing step lies under the children on the stack, so it is popped once everything
        // below the element is out. For an element with children b and c the pops are b, c,
        // closing.
        stack.push_back({step.item, step.depth, true});
        for (auto child = item.children.rbegin(); child != item.children.rend(); ++child)
          stack.push_back({*child, step.depth + 1, false});
      }
    }
    if (indented) out += u'\n';
  }
}

QString XmlTree::writeCompact(Index root) const {
  QString out;
  writeInto(out, root, false);
  return out;
}

QString XmlTree::writeCompactChildren(Index element) const {
  QString out;
  for (const Index child : items_[element].children) writeInto(out, child, false);
  return out;
}

QString XmlTree::writeIndented(Index root) const {
  QString out;
  writeInto(out, root, true);
  return out;
}

// `out` stays null until the first replacement, so text without a lone surrogate is returned as it
// came. A replacement swaps one unit for one, which keeps `i` right for both strings.
QString withoutLoneSurrogates(const QString& text) {
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (!QChar::isSurrogate(unit)) continue;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      ++i;
      continue;
    }
    if (out.isNull()) out = text;
    out[i] = u'?';
  }
  return out.isNull() ? text : out;
}

QString xmlCharacters(const QString& text) {
  if (!needsMending(text)) return text;
  QString out = withoutLoneSurrogates(text);
  out.removeIf([](QChar c) {
    const char16_t unit = c.unicode();
    return (unit < 0x20 && !keptControl(unit)) || unit == 0xFFFE || unit == 0xFFFF;
  });
  return out;
}

namespace {

// The greater-than sign is escaped in text too, so the sequence "]]>", which XML forbids there,
// cannot appear. Quotes, tabs and line feeds need a reference only inside an attribute.
QString escaped(const QString& value, bool attribute) {
  const QString text = xmlCharacters(value);
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'&': out += QStringLiteral("&amp;"); break;
      case u'<': out += QStringLiteral("&lt;"); break;
      case u'>': out += QStringLiteral("&gt;"); break;
      // A reader turns a bare carriage return into a line feed, and in an attribute also a tab
      // and a line feed into spaces.
      case u'\r': out += QStringLiteral("&#xD;"); break;
      case u'"': out += attribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
      case u'\t': out += attribute ? QStringLiteral("&#x9;") : QStringLiteral("\t"); break;
      case u'\n': out += attribute ? QStringLiteral("&#xA;") : QStringLiteral("\n"); break;
      default: out += c;
    }
  }
  return out;
}

} // namespace

QString escapeXmlAttribute(const QString& value) { return escaped(value, true); }

QString escapeXmlText(const QString& text) { return escaped(text, false); }

// Only a FormatException becomes none; any other exception goes on to the caller.
std::optional<ParsedXml> tryParseXmlElement(const QString& text) {
  try {
    return parseXmlText(text, DocumentTypes::refused);
  } catch (const FormatException&) {
    return std::nullopt;
  }
}

} // namespace corvane
