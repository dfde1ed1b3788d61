#pragma once

#include "interchange/strict_xml.h"

#include <QByteArray>

#include <optional>

namespace corvane {

// Helpers shared by the readers of the XML entries of an .xmind archive, whose prefixes are
// often left undeclared: names keep their prefix, and some lookups ignore it.

// An entry decoded strictly as UTF-8 (whatever it declares) and parsed without entities.
ParsedXml parseXmindXml(const QByteArray& bytes, const char* entryName);

// The name after its last ":".
QStringView xmlLocalName(QStringView name);
std::optional<XmlTree::Index> firstChildByLocalName(const XmlTree& tree, XmlTree::Index element, QStringView name);

} // namespace corvane
