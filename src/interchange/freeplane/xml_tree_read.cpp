/*
 * Looks up attributes, children and whole subtrees of an XmlTree without changing it. Elements are
 * returned as indices into the same tree, while attribute values and text are returned as strings
 * of their own. Names must match exactly, letter case included, and an index is used without a
 * range check.
 */
#include "interchange/freeplane/xml_tree_read.h"

#include <algorithm>

namespace corvane {

// None means the attribute is missing; an attribute that is there but empty gives an empty string.
std::optional<QString> xmlAttribute(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  for (const auto& attribute : tree.item(element).attributes) {
    if (attribute.first == name) return attribute.second;
  }
  return std::nullopt;
}

bool xmlFlag(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  const auto value = xmlAttribute(tree, element, name);
  return value && *value == u"true";
}

std::optional<XmlTree::Index> firstChildElement(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  for (const auto child : tree.item(element).children) {
    const auto& item = tree.item(child);
    // A text item keeps its text in `name`, so without the first test the text "node" would pass
    // for an element of that name.
    if (!item.isText && item.name == name) return child;
  }
  return std::nullopt;
}

std::vector<XmlTree::Index> childElements(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  std::vector<XmlTree::Index> found;
  for (const auto child : tree.item(element).children) {
    const auto& item = tree.item(child);
    if (!item.isText && item.name == name) found.push_back(child);
  }
  return found;
}

namespace {

// Visits the items below `element` in document order with an explicit stack.
template <typename Visit>
void walkBelow(const XmlTree& tree, XmlTree::Index element, Visit visit) {
  const auto& top = tree.item(element).children;
  std::vector<XmlTree::Index> stack(top.rbegin(), top.rend());
  while (!stack.empty()) {
    const XmlTree::Index index = stack.back();
    stack.pop_back();
    visit(index);
    const auto& children = tree.item(index).children;
    // Children go on top of the waiting siblings, so a subtree is finished before the next
    // sibling. With a holding b and c, followed by d, the visits are a, b, c, d.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

} // namespace

// Pieces are joined with nothing between them: paragraphs "one" and "two" give "onetwo".
QString xmlTextContent(const XmlTree& tree, XmlTree::Index element) {
  QString text;
  walkBelow(tree, element, [&](XmlTree::Index index) {
    const auto& item = tree.item(index);
    if (item.isText) text += item.name;
  });
  return text;
}

std::vector<XmlTree::Index> descendantElements(const XmlTree& tree, XmlTree::Index element, QStringView name) {
  std::vector<XmlTree::Index> found;
  walkBelow(tree, element, [&](XmlTree::Index index) {
    const auto& item = tree.item(index);
    if (!item.isText && item.name == name) found.push_back(index);
  });
  return found;
}

} // namespace corvane
