/*
 * Reads the styles entry into named topic styles and the edge colours of the map. It walks the
 * style elements in one pass, taking colours from the first map style and one named style from
 * each topic style that has an id and a properties element. Property elements are matched without
 * their prefix, attributes by the full names given.
 */
#include "interchange/xmind/xmind_styles.h"

#include "interchange/freeplane/xml_tree_read.h"
#include "interchange/xmind/xmind_xml.h"

#include <QUuid>

namespace corvane {

namespace {

// "14pt" gives 14; nothing readable gives none.
std::optional<double> fontSize(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    // Other characters are dropped wherever they stand, so "10.5 pt" gives 10.5. "1.2.3pt" keeps
    // both points, fails the conversion and gives none.
    if (c.isDigit() || c == u'.') digits.append(c);
  }
  bool ok = false;
  const double size = digits.toDouble(&ok);
  return ok ? std::optional(size) : std::nullopt;
}

NodeStyle topicStyle(const XmlTree& tree, XmlTree::Index properties) {
  NodeStyle style;
  style.color = xmlAttribute(tree, properties, u"fo:color");
  style.backgroundColor = xmlAttribute(tree, properties, u"svg:fill");
  style.fontFamily = xmlAttribute(tree, properties, u"fo:font-family");
  if (const auto size = xmlAttribute(tree, properties, u"fo:font-size")) style.fontSize = fontSize(*size);
  return style;
}

} // namespace

XmindStyles readXmindStyles(const QByteArray& stylesBytes, const QString& mapId) {
  const ParsedXml parsed = parseXmindXml(stylesBytes, "styles.xml");
  const XmlTree& tree = parsed.tree;
  std::vector<XmlTree::Index> styles = descendantElements(tree, parsed.root, u"style");
  // The root can itself be a style; it goes to the front to keep document order, which decides the
  // first map style.
  if (tree.item(parsed.root).name == u"style") styles.insert(styles.begin(), parsed.root);

  XmindStyles result;
  bool haveMapStyle = false;
  for (const XmlTree::Index style : styles) {
    const auto type = xmlAttribute(tree, style, u"type");
    if (type == u"map" && !haveMapStyle) {
      // Set before the colours are looked up, so a first map style without any still keeps later
      // ones from supplying them.
      haveMapStyle = true;
      const auto properties = firstChildByLocalName(tree, style, u"map-properties");
      const auto colors = properties ? xmlAttribute(tree, *properties, u"multi-line-colors") : std::nullopt;
      if (colors) result.displayOptions.edgeColorConfiguration = colors->split(u' ', Qt::SkipEmptyParts);
      continue;
    }
    const auto id = xmlAttribute(tree, style, u"id");
    if (!id || type != u"topic") continue;
    const auto properties = firstChildByLocalName(tree, style, u"topic-properties");
    if (!properties) continue;
    result.namedStyles.append(
        NamedStyle{QUuid::createUuid().toString(QUuid::WithoutBraces), mapId, *id, topicStyle(tree, *properties)});
  }
  return result;
}

} // namespace corvane
