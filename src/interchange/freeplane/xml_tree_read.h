#pragma once

#include "interchange/freeplane/xml_tree.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// Reading an element of an XmlTree: its attributes by name and its direct child elements.

std::optional<QString> xmlAttribute(const XmlTree& tree, XmlTree::Index element, QStringView name);
// True only when the attribute is there and is exactly "true".
bool xmlFlag(const XmlTree& tree, XmlTree::Index element, QStringView name);
std::optional<XmlTree::Index> firstChildElement(const XmlTree& tree, XmlTree::Index element, QStringView name);
std::vector<XmlTree::Index> childElements(const XmlTree& tree, XmlTree::Index element, QStringView name);
// All text below the element, in document order, walked without recursion.
QString xmlTextContent(const XmlTree& tree, XmlTree::Index element);
// Every element below `element` (not itself) named `name`, in document order.
std::vector<XmlTree::Index> descendantElements(const XmlTree& tree, XmlTree::Index element, QStringView name);

} // namespace corvane
