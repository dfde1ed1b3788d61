// Any text, note, tag and attribute of one node must give a well-formed .mm file whose app data
// and rich content give the text and the note back. The input holds the five fields separated by
// 0xFF bytes (which UTF-8 never uses): text, note, tag, attribute name, attribute value.
#include "interchange/freeplane/freeplane_writer.h"
#include "interchange/freeplane/rich_content.h"
#include "interchange/freeplane/xml_tree.h"
#include "model/json_members.h"

#include <QByteArrayList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace corvane;

// Builds a two-node map, root "r" with a child "n" that carries the fuzzed fields, has it written
// as a sheet, and parses the result back. The check then walks from the root element to the
// child's element and compares what it finds there with the model. The lookups take the first
// match and give a null pointer or an empty string when there is none; a failed expectation
// aborts, which the fuzzer records as a crash.
const XmlTree::Item* childNamed(const XmlTree& tree, const XmlTree::Item& parent, const QString& name) {
  for (const auto child : parent.children) {
    if (!tree.item(child).isText && tree.item(child).name == name) return &tree.item(child);
  }
  return nullptr;
}

QString attribute(const XmlTree::Item& element, const QString& name) {
  for (const auto& [key, value] : element.attributes) {
    if (key == name) return value;
  }
  return {};
}

void require(bool condition) {
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // "a", 0xFF, "b" splits into two fields, and three empty ones are added; anything after a fifth
  // field is ignored.
  QByteArrayList fields = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
  while (fields.size() < 5) fields.append(QByteArray());
  const auto field = [&](int i) { return QString::fromUtf8(fields[i]); };

  MapDocument document;
  document.id = "m";
  document.sheets = {{"s", "m", "S", "r", 0}};
  MapNode root;
  root.id = "r";
  root.sheetId = "s";
  root.text = "R";
  MapNode node;
  node.id = "n";
  node.sheetId = "s";
  node.parentId = "r";
  node.text = field(0);
  // Set even when the field is empty, so the dereference in the last check is valid.
  node.noteHtml = field(1);
  node.tags = {field(2)};
  node.attributes = {{field(3), field(4)}};
  document.nodes = {root, node};

  const auto parsed = tryParseXmlElement(writeFreeplaneSheet(document, "s"));
  require(parsed.has_value());
  const XmlTree& tree = parsed->tree;
  const XmlTree::Item* rootNode = childNamed(tree, tree.item(parsed->root), "node");
  require(rootNode != nullptr);
  const XmlTree::Item* written = childNamed(tree, *rootNode, "node");
  require(written != nullptr);
  const XmlTree::Item* appData = childNamed(tree, *written, "corvane");
  // Without a "corvane" element both lookups below fall back to the plain XML. Malformed or
  // missing DATA makes the parse throw, and nothing here catches it, so that ends the run too.
  const Json json = appData ? Json::parse(attribute(*appData, "DATA").toStdString()) : Json::object();

  const QString text = json.contains("text") ? QString::fromStdString(json["text"].get<std::string>()) : attribute(*written, "TEXT");
  require(text == node.text);
  QString note;
  if (json.contains("note")) {
    note = QString::fromStdString(json["note"].get<std::string>());
  } else {
    const XmlTree::Item* rich = childNamed(tree, *written, "richcontent");
    // Only the first child is read back, so a second one would go unchecked.
    require(rich != nullptr && rich->children.size() == 1);
    note = richContentInnerHtml(tree, rich->children.front());
  }
  require(note == *node.noteHtml);
  return 0;
}
