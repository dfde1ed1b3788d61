#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// A small XML element tree held in one flat list, so that neither building, walking nor
// destroying it recurses, however deep the input nests. Elements and texts are items addressed by
// their index; an element lists its children by index.
class XmlTree {
 public:
  using Index = int;

  struct Item {
    bool isText = false;
    QString name;  // element name, or the text of a text item
    QList<QPair<QString, QString>> attributes;
    std::vector<Index> children;
    // The content is written on the element's line without added white space (rich content).
    bool compactContent = false;
  };

  Index addElement(QString name);
  Index addText(QString text);
  // Appends `child` (an item of this tree) to the element `parent`.
  void append(Index parent, Index child) { items_[parent].children.push_back(child); }
  Index appendElement(Index parent, QString name);
  void setAttribute(Index element, QString name, QString value);
  void setCompactContent(Index element) { items_[element].compactContent = true; }
  // Copies the item `from` of `other`, with everything below it, into this tree.
  Index copyFrom(const XmlTree& other, Index from);

  const Item& item(Index index) const { return items_[index]; }

  // The document text: two spaces of indentation per level (up to 64 levels) and a line feed after
  // every element line; elements without content self-close; compact content stays on its element's line.
  QString writeIndented(Index root) const;
  // The item and everything below it without any added white space.
  QString writeCompact(Index root) const;
  // Only the children of the element, written compactly one after another.
  QString writeCompactChildren(Index element) const;

 private:
  // Compact content is written by a nested call that never nests further: it is compact itself.
  void writeInto(QString& out, Index root, bool indented) const;

  std::vector<Item> items_;
};

// Text as XML 1.0 can carry it: tab, line feed and carriage return stay, every other control
// character and U+FFFE, U+FFFF are left out, and a surrogate without its partner becomes "?".
QString xmlCharacters(const QString& text);
// The text with every surrogate that lacks its partner replaced by "?", as UTF-8 must have it.
QString withoutLoneSurrogates(const QString& text);
// An attribute value between double quotes, with tab, line feed and carriage return as character
// references so that readers keep them.
QString escapeXmlAttribute(const QString& value);
QString escapeXmlText(const QString& text);

// The text parsed as one well-formed XML document and held as a tree, or none when the XML reader
// refuses it. A document type declaration also gives none: its entities would expand.
struct ParsedXml {
  XmlTree tree;
  XmlTree::Index root = 0;
};
std::optional<ParsedXml> tryParseXmlElement(const QString& text);

} // namespace corvane
