/*
 * Decodes and parses an XML entry, and finds child elements by a name without its prefix. The
 * lookup covers direct children only, skips text items and returns the first match in document
 * order.
 */
#include "interchange/xmind/xmind_xml.h"

#include "app/log/errors.h"

#include <QStringDecoder>

namespace corvane {

ParsedXml parseXmindXml(const QByteArray& bytes, const char* entryName) {
  QStringDecoder decoder(QStringConverter::Utf8);
  // Decoding happens on conversion to QString, so the type must be spelled out: with auto,
  // hasError would be asked before any byte was decoded.
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    throw FormatException(QStringLiteral("The entry %1 is not valid UTF-8 text").arg(QString::fromUtf8(entryName)));
  }
  return parseXmlText(text, DocumentTypes::withoutEntities);
}

QStringView xmlLocalName(QStringView name) {
  const qsizetype colon = name.lastIndexOf(u':');
  return colon < 0 ? name : name.mid(colon + 1);
}

std::optional<XmlTree::Index> firstChildByLocalName(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  for (const XmlTree::Index child : tree.item(element).children) {
    const XmlTree::Item& item = tree.item(child);
    if (!item.isText && xmlLocalName(item.name) == name) return child;
  }
  return std::nullopt;
}

} // namespace corvane
