/*
 * Turns XMind's XML content into a MapDocument by walking one parsed tree twice. The first walk
 * hands each non-empty id to a shared XmindAssembly and checks how deep topics nest. The second
 * reads the sheets, recursing through their topics and adding nodes, relations, summaries and
 * boundaries to that same assembly, which is then finished into the document. The order matters:
 * the second walk translates references through the ids entered by the first, and recurses with no
 * depth check of its own.
 */
#include "interchange/xmind/xmind_xml_content.h"

#include "interchange/freeplane/xml_tree_read.h"
#include "interchange/xmind/xmind_assembly.h"
#include "interchange/xmind/xmind_xml.h"

namespace corvane {

namespace {

using Index = XmlTree::Index;
using Kind = XmindAssembly::Kind;

// The note's markup with every element under its local name: the note view knows "p", not
// "xhtml:p". Namespace declarations go with the prefixes. Copied with an explicit stack, since
// a note may nest as deep as its author likes.
QString noteMarkup(const XmlTree& tree, Index html) {
  XmlTree copy;
  const auto copyItem = [&](Index from) {
    const XmlTree::Item& item = tree.item(from);
    if (item.isText) return copy.addText(item.name);
    const Index element = copy.addElement(xmlLocalName(item.name).toString());
    for (const auto& [name, value] : item.attributes) {
      // Only element names lose their prefix; an attribute such as "xlink:href" keeps its full
      // name.
      if (name != u"xmlns" && !name.startsWith(u"xmlns:")) copy.setAttribute(element, name, value);
    }
    return element;
  };
  const Index root = copyItem(html);
  std::vector<std::pair<Index, Index>> stack{{html, root}};
  while (!stack.empty()) {
    // Taken by value: the pop and the later emplace_back would leave a reference into the stack
    // dangling.
    const auto [from, to] = stack.back();
    stack.pop_back();
    for (const Index child : tree.item(from).children) {
      const Index copied = copyItem(child);
      // Siblings are appended while their parent is handled, so their order holds although the
      // stack descends into the last of them first.
      copy.append(to, copied);
      if (!tree.item(child).isText) stack.emplace_back(child, copied);
    }
  }
  return copy.writeCompact(root);
}

// Borrows the tree and the assembly, so both must outlive it. assignXmindIds has to run before
// readSheets.
class XmlContentReader {
 public:
  XmlContentReader(const XmlTree& tree, XmindAssembly& assembly) : tree_(tree), assembly_(assembly) {}

  // Enters every id of the content before any record is built, so a reference may name a topic
  // read later, and refuses topics nested past the limit before any node exists.
  void assignXmindIds(Index root) {
    // The depth counts topics, not elements, and starts at -1 so that the outermost topic has
    // depth 0. Under a sheet (-1), a topic is 0, its "children" and "topics" elements stay 0, and
    // a topic in them is 1.
    std::vector<std::pair<Index, int>> stack{{root, isTopic(root) ? 0 : -1}};
    qsizetype topics = 0;
    while (!stack.empty()) {
      const auto [element, topicDepth] = stack.back();
      stack.pop_back();
      XmindAssembly::checkTopicDepth(topicDepth);
      if (isTopic(element)) ++topics;
      // Any element may carry an id, so sheets, relationships and boundaries are entered here as
      // well as topics.
      if (const auto id = xmlAttribute(tree_, element, u"id"); id && !id->isEmpty()) assembly_.translate(*id);
      const auto& children = tree_.item(element).children;
      // Pushed last to first, so that they are popped, and their ids entered, in document order.
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (tree_.item(*child).isText) continue;
        stack.emplace_back(*child, isTopic(*child) ? topicDepth + 1 : topicDepth);
      }
    }
    assembly_.reserveNodes(topics);
  }

  void readSheets(Index root) {
    std::vector<Index> sheets = descendantElements(tree_, root, u"sheet");
    // A root that is itself a sheet goes first and takes position 0.
    if (tree_.item(root).name == u"sheet") sheets.insert(sheets.begin(), root);
    for (size_t j = 0; j < sheets.size(); ++j) readSheet(sheets[j], static_cast<qint64>(j));
  }

 private:
  bool isTopic(Index element) const { return xmlLocalName(tree_.item(element).name) == u"topic"; }

  // An absent attribute reads the same as an empty one. Callers that must tell the two apart use
  // xmlAttribute directly.
  QString attribute(Index element, QStringView name) const { return xmlAttribute(tree_, element, name).value_or(QString()); }

  // Most titles and labels are one text item: that is taken as it is, without a walk.
  QString elementText(Index element) const {
    const auto& children = tree_.item(element).children;
    if (children.size() == 1 && tree_.item(children[0]).isText) return tree_.item(children[0]).name;
    return xmlTextContent(tree_, element);
  }

  QString childText(Index element, QStringView localName) const {
    const auto child = firstChildByLocalName(tree_, element, localName);
    return child ? elementText(*child) : QString();
  }

  void readSheet(Index sheet, qint64 position) {
    const auto root = firstChildByLocalName(tree_, sheet, u"topic");
    // A sheet without a topic is left out but still uses up its position: if the second of three
    // sheets has none, the others keep 0 and 2.
    if (!root) return;
    const QString sheetId = assembly_.recordId(Kind::sheet, attribute(sheet, u"id"));
    const QString rootId = readTopic(*root, sheetId, std::nullopt, NodeType::normal);
    if (const auto relationships = firstChildByLocalName(tree_, sheet, u"relationships")) {
      for (const Index relationship : childElements(tree_, *relationships, u"relationship")) {
        readRelationship(relationship, sheetId);
      }
    }
    // The sheet goes in last, since it needs the root's id, which readTopic returns only after
    // reading the whole topic tree.
    assembly_.appendSheet(sheetId, rootId, childText(*root, u"title"), childText(sheet, u"title"), position);
  }

  void readRelationship(Index relationship, const QString& sheetId) {
    const auto end1 = xmlAttribute(tree_, relationship, u"end1");
    const auto end2 = xmlAttribute(tree_, relationship, u"end2");
    // Only a missing end drops the relationship; an end that is present goes on to translateKnown,
    // even if empty.
    if (!end1 || !end2) return;
    assembly_.appendRelation(assembly_.recordId(Kind::relation, attribute(relationship, u"id")), sheetId,
                             assembly_.translateKnown(*end1), assembly_.translateKnown(*end2),
                             childText(relationship, u"title"));
  }

  // The first child of each kind a topic reads, found in one pass over its children.
  struct TopicParts {
    std::optional<Index> title, notes, img, markers, labels, children, summaries, boundaries;
  };

  TopicParts topicParts(Index topic) const {
    TopicParts parts;
    // A filled slot stays as it is, so a second title or notes element of the same topic is
    // ignored.
    const auto keepFirst = [](std::optional<Index>& slot, Index child) {
      if (!slot) slot = child;
    };
    for (const Index child : tree_.item(topic).children) {
      const XmlTree::Item& item = tree_.item(child);
      if (item.isText) continue;
      if (item.name == u"img") keepFirst(parts.img, child);
      const QStringView local = xmlLocalName(item.name);
      if (local == u"title") keepFirst(parts.title, child);
      else if (local == u"notes") keepFirst(parts.notes, child);
      else if (local == u"marker-refs") keepFirst(parts.markers, child);
      else if (local == u"labels") keepFirst(parts.labels, child);
      else if (local == u"children") keepFirst(parts.children, child);
      else if (local == u"summaries") keepFirst(parts.summaries, child);
      else if (local == u"boundaries") keepFirst(parts.boundaries, child);
    }
    return parts;
  }

  // Depth is bounded by the pre-walk, so this recursion stays within 513 frames.
  QString readTopic(Index topic, const QString& sheetId, const std::optional<QString>& parentId, NodeType nodeType) {
    const TopicParts parts = topicParts(topic);
    const QString id = assembly_.recordId(Kind::topic, attribute(topic, u"id"));
    bool timestampRead = false;
    // An absent attribute, or text that is no 64-bit integer, fails to parse and gives 0 instead
    // of an error.
    const qint64 timestamp = attribute(topic, u"timestamp").toLongLong(&timestampRead);
    MapNode node = assembly_.newNode(id, sheetId, parentId, nodeType, timestampRead ? timestamp : 0);
    if (parts.title) node.text = elementText(*parts.title).trimmed();
    node.localisedStyleRef = xmlAttribute(tree_, topic, u"style-id");
    if (const auto link = xmlAttribute(tree_, topic, u"xlink:href")) node.link = XmindAssembly::importedLink(*link);
    if (parts.notes) node.noteHtml = readNotes(*parts.notes);
    if (parts.img) node.imageRef = XmindAssembly::importedImage(attribute(*parts.img, u"src"));
    if (parts.markers) {
      for (const Index marker : childElements(tree_, *parts.markers, u"marker-ref")) {
        XmindAssembly::appendIcons(node.icons, attribute(marker, u"marker-id"));
      }
    }
    if (parts.labels) {
      for (const Index label : childElements(tree_, *parts.labels, u"label")) {
        // Labels of nothing but white space give no tag.
        if (const QString text = elementText(label).trimmed(); !text.isEmpty()) node.tags.append(text);
      }
    }
    // A substring match that respects case: any structure class with "curve" somewhere in it gives
    // bezier edges, and otherwise the style stays as newNode set it.
    if (attribute(topic, u"structure-class").contains(u"curve")) node.edgeStyle = EdgeStyle{EdgeStyleType::bezier};
    // The node is moved away here, so the code below uses only its id. Appending before the
    // recursion puts each parent ahead of its children.
    assembly_.appendNode(std::move(node));

    const auto& children = parts.children;
    if (children) {
      for (const Index group : childElements(tree_, *children, u"topics")) {
        // Detached topics become ordinary children: the model has no free-standing topics.
        const NodeType type = attribute(group, u"type") == u"summary" ? NodeType::summary : NodeType::normal;
        for (const Index child : childElements(tree_, group, u"topic")) readTopic(child, sheetId, id, type);
      }
    }
    const auto& summaries = parts.summaries;
    const auto& boundaries = parts.boundaries;
    if (!summaries && !boundaries) return id;
    // Summaries and boundaries name their members by a range, resolved against this list. It is
    // built once for both, and only for topics that have either.
    const QStringList attached = attachedTopicIds(children);
    if (summaries) {
      for (const Index summary : childElements(tree_, *summaries, u"summary")) {
        const auto target = xmlAttribute(tree_, summary, u"topic-id");
        if (!target) continue;
        // Runs after the loop over the children, so a summary topic among them is already in the
        // assembly.
        assembly_.applySummary(assembly_.translateKnown(*target), members(attribute(summary, u"range"), attached));
      }
    }
    if (boundaries) {
      for (const Index boundary : childElements(tree_, *boundaries, u"boundary")) {
        // A boundary is kept without a title or an id; what is missing is passed on as an empty
        // string.
        assembly_.appendBoundary(assembly_.recordId(Kind::boundary, attribute(boundary, u"id")), sheetId,
                                 members(attribute(boundary, u"range"), attached), childText(boundary, u"title"));
      }
    }
    return id;
  }

  // Gives the ids as the file writes them, in document order. They are translated in members,
  // after the range has picked from them.
  QStringList attachedTopicIds(std::optional<Index> children) const {
    QStringList ids;
    if (!children) return ids;
    for (const Index group : childElements(tree_, *children, u"topics")) {
      if (attribute(group, u"type") != u"attached") continue;
      for (const Index child : childElements(tree_, group, u"topic")) {
        if (const QString id = attribute(child, u"id"); !id.isEmpty()) ids.append(id);
      }
      // Only the first "attached" group supplies range members, whereas readTopic reads the topics
      // of every group.
      break;
    }
    return ids;
  }

  QStringList members(const QString& range, const QStringList& attached) const {
    QStringList ids = xmindRangeMembers(range, attached);
    // Translated in place, so the members keep the order in which the range gave them.
    for (QString& id : ids) id = assembly_.translateKnown(id);
    return ids;
  }

  // The "html" part as markup; without one, a "plain" part as escaped text.
  std::optional<QString> readNotes(Index notes) const {
    // An "html" part wins by being there, even when it is empty; "plain" is then not looked at.
    if (const auto html = firstChildByLocalName(tree_, notes, u"html")) return noteMarkup(tree_, *html);
    if (const auto plain = firstChildByLocalName(tree_, notes, u"plain")) {
      const QString text = xmlTextContent(tree_, *plain);
      // The trimmed copy only decides whether there is a note at all; the text itself is passed on
      // with its outer white space.
      if (!text.trimmed().isEmpty()) return XmindAssembly::plainNote(text);
    }
    return std::nullopt;
  }

  const XmlTree& tree_;
  XmindAssembly& assembly_;
};

} // namespace

// An exception from any step passes straight through, so the caller gets a finished document or
// none.
MapDocument readXmindXmlContent(const QByteArray& contentBytes, const QString& fileName, const QString& mapId,
                                const QList<NamedStyle>& namedStyles, const QDateTime& importTime,
                                const MapDisplayOptions& displayOptions) {
  const ParsedXml parsed = parseXmindXml(contentBytes, "content.xml");
  XmindAssembly assembly(mapId, importTime);
  XmlContentReader reader(parsed.tree, assembly);
  reader.assignXmindIds(parsed.root);
  reader.readSheets(parsed.root);
  return assembly.finish(fileName, namedStyles, displayOptions);
}

} // namespace corvane
