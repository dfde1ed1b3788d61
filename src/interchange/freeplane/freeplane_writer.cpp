/*
 * Builds the XML text for one sheet in three stages: it checks that the sheet and its root exist,
 * groups the sheet's nodes and relations by id, then walks the branch from the root and fills one
 * tree that is turned into text at the end. The walk creates the node elements and decides their
 * order, while SheetWriter fills the element it is given. Standard attributes and child elements
 * come first in a node, followed by a `corvane` element when there is app data for it. The
 * document is only read, and pointers into it are held throughout, so it must stay unchanged until
 * the text is returned.
 */
#include "interchange/freeplane/freeplane_writer.h"

#include "app/log/errors.h"
#include "interchange/freeplane/freeplane_app_data.h"
#include "interchange/freeplane/freeplane_values.h"
#include "interchange/freeplane/rich_content.h"
#include "interchange/freeplane/xml_tree.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace corvane {

namespace {

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }
QString flagText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// An invalid time is written as 0, so CREATED and MODIFIED are present on each node.
QString milliseconds(const QDateTime& time) { return QString::number(time.isValid() ? time.toMSecsSinceEpoch() : 0); }
// The unit brings its own leading space: 12.5 with " pt" gives "12.5 pt".
QString withUnit(double value, const char* unit) { return formatFreeplaneNumber(value) + QLatin1String(unit); }

// The sheet's nodes and relations grouped once, so the walk stays linear.
struct SheetIndex {
  // Pointers into the document's node list, in document order. Other parts of the index refer to a
  // node by its position here.
  std::vector<const MapNode*> nodes;
  // From a parent's id to the positions of its children in `nodes`, in document order.
  QHash<QString, std::vector<qsizetype>> children;
  QSet<QString> nodeIds;
  // From a source node's id to the relations that start there, in document order.
  QHash<QString, QList<const MapRelation*>> outgoing;
};

// Nodes go first because the relation pass needs the complete id set: a relation may point at a
// node that comes later in the list.
SheetIndex indexSheet(const MapDocument& document, const QString& sheetId) {
  SheetIndex index;
  for (const MapNode& node : document.nodes) {
    if (node.sheetId != sheetId) continue;
    // The current size is the position this node is about to take, so this must run before the
    // push_back below.
    if (node.parentId) index.children[*node.parentId].push_back(qsizetype(index.nodes.size()));
    index.nodes.push_back(&node);
    index.nodeIds.insert(node.id);
  }
  for (const MapRelation& relation : document.relations) {
    // Both ends must be on this sheet; a relation that crosses to another sheet gets no arrowlink.
    if (relation.sheetId == sheetId && index.nodeIds.contains(relation.sourceId) && index.nodeIds.contains(relation.targetId))
      index.outgoing[relation.sourceId].append(&relation);
  }
  return index;
}

// Fills node elements of a tree it does not own. It keeps references to the tree and the index, so
// both must outlive it. The display options must be set before the root is written, because they
// go out with the root.
class SheetWriter {
 public:
  SheetWriter(XmlTree& tree, const SheetIndex& index) : tree_(tree), index_(index) {}

  // The element must already exist and be attached to its parent. `map` is non-null for the root
  // alone and brings in what belongs to the whole map: the MapStyle hook and the map's app data.
  // The order of the calls below is the order of the child elements in the file.
  void writeNode(XmlTree::Index element, const MapNode& node, const Json* map) {
    writeNodeAttributes(element, node, map != nullptr);
    // value() returns a new list, empty for a node without relations. Binding it to a const
    // reference keeps it alive to the end of the method, where nodeAppData still uses it.
    const auto& outgoing = index_.outgoing.value(node.id);
    if (map) writeMapStyle(element);
    writeFont(element, node.style);
    if (node.edgeStyle) writeEdge(element, *node.edgeStyle);
    if (node.cloud) writeCloud(element, *node.cloud);
    for (const QString& icon : node.icons) {
      // An icon without a built-in name adds no element here, and the others keep their order.
      if (const auto builtin = freeplaneBuiltinIcon(icon))
        tree_.setAttribute(tree_.appendElement(element, QStringLiteral("icon")), QStringLiteral("BUILTIN"), *builtin);
    }
    for (const NodeAttribute& attribute : node.attributes) {
      const auto item = tree_.appendElement(element, QStringLiteral("attribute"));
      tree_.setAttribute(item, QStringLiteral("NAME"), attribute.key);
      tree_.setAttribute(item, QStringLiteral("VALUE"), attribute.value);
    }
    if (node.imageRef) {
      const auto hook = tree_.appendElement(element, QStringLiteral("hook"));
      tree_.setAttribute(hook, QStringLiteral("NAME"), QStringLiteral("ExternalObject"));
      tree_.setAttribute(hook, QStringLiteral("URI"), *node.imageRef);
    }
    // Each flag records whether the richcontent element alone would fail to give the value back;
    // nodeAppData receives both.
    const bool detailCopy = writeRichContent(element, node.detailHtml, QStringLiteral("DETAILS"));
    const bool noteCopy = writeRichContent(element, node.noteHtml, QStringLiteral("NOTE"));
    for (const MapRelation* relation : outgoing) writeArrowLink(element, *relation);
    // The note flag comes before the detail flag, the reverse of the calls above. Both are bool,
    // so a swap would still compile.
    const Json data = nodeAppData({node, outgoing, noteCopy, detailCopy, map});
    // A node with nothing to add gets no `corvane` element at all.
    if (!data.empty())
      tree_.setAttribute(tree_.appendElement(element, QStringLiteral("corvane")), QStringLiteral("DATA"), appDataText(data));
  }

  void setDisplayOptions(const MapDisplayOptions& options) { options_ = options; }

 private:
  void set(XmlTree::Index element, const QString& name, const QString& value) { tree_.setAttribute(element, name, value); }

  void writeNodeAttributes(XmlTree::Index element, const MapNode& node, bool isRoot) {
    const NodeStyle& style = node.style;
    set(element, QStringLiteral("TEXT"), node.text);
    set(element, QStringLiteral("ID"), freeplaneNodeId(node.id));
    set(element, QStringLiteral("CREATED"), milliseconds(node.createdAt));
    set(element, QStringLiteral("MODIFIED"), milliseconds(node.modifiedAt));
    // The root gets a POSITION only when it is topOrLeft; other nodes state their side either way.
    if (!isRoot || node.positionSide == PositionSide::topOrLeft) set(element, QStringLiteral("POSITION"), freeplanePosition(node.positionSide));
    if (node.collapsed) set(element, QStringLiteral("FOLDED"), QStringLiteral("true"));
    // The id set decides whether a "node:" link can become a local "#" link, so the index must be
    // complete by now.
    if (node.link) set(element, QStringLiteral("LINK"), freeplaneLink(*node.link, index_.nodeIds));
    if (style.color) set(element, QStringLiteral("COLOR"), *style.color);
    if (style.backgroundColor) set(element, QStringLiteral("BACKGROUND_COLOR"), *style.backgroundColor);
    if (const auto shape = freeplaneNodeStyle(style.shape)) set(element, QStringLiteral("STYLE"), *shape);
    if (style.borderWidth) set(element, QStringLiteral("BORDER_WIDTH"), withUnit(*style.borderWidth, " px"));
    // An own width brings the flag along even when it is false, so the file says outright that the
    // width is not the edge's. Width 2 with the flag off gives "2 px" and "false"; no width with
    // the flag off writes neither. Colour and dash follow the same pattern.
    if (style.borderWidthLikeEdge || style.borderWidth) set(element, QStringLiteral("BORDER_WIDTH_LIKE_EDGE"), flagText(style.borderWidthLikeEdge));
    if (style.borderColor) set(element, QStringLiteral("BORDER_COLOR"), *style.borderColor);
    if (style.borderColorLikeEdge || style.borderColor) set(element, QStringLiteral("BORDER_COLOR_LIKE_EDGE"), flagText(style.borderColorLikeEdge));
    // Kept in a variable because it decides two attributes: a solid border yields none and so
    // counts as no own dash.
    const auto dash = freeplaneBorderDash(style.borderDash);
    if (dash) set(element, QStringLiteral("BORDER_DASH"), *dash);
    if (style.borderDashLikeEdge || dash) set(element, QStringLiteral("BORDER_DASH_LIKE_EDGE"), flagText(style.borderDashLikeEdge));
    if (const auto align = freeplaneTextAlign(style.textAlign)) set(element, QStringLiteral("TEXT_ALIGN"), *align);
    if (style.maxWidth) set(element, QStringLiteral("MAX_WIDTH"), withUnit(*style.maxWidth, " pt"));
    if (style.minWidth) set(element, QStringLiteral("MIN_WIDTH"), withUnit(*style.minWidth, " pt"));
    if (style.uniformShape) set(element, QStringLiteral("UNIFORM_SHAPE"), QStringLiteral("true"));
    if (style.vgapQuantity) set(element, QStringLiteral("VGAP_QUANTITY"), withUnit(*style.vgapQuantity, " pt"));
    if (style.horizontalMargin) set(element, QStringLiteral("SHAPE_HORIZONTAL_MARGIN"), withUnit(*style.horizontalMargin, " pt"));
    if (style.verticalMargin) set(element, QStringLiteral("SHAPE_VERTICAL_MARGIN"), withUnit(*style.verticalMargin, " pt"));
    if (style.iconSize) set(element, QStringLiteral("ICON_SIZE"), withUnit(*style.iconSize, " pt"));
    // One attribute holds all the tags, separated by line feeds.
    if (!node.tags.isEmpty()) set(element, QStringLiteral("TAGS"), node.tags.join(u'\n'));
  }

  void writeMapStyle(XmlTree::Index element) {
    // Default options write no hook, so a map that changes none of them has no MapStyle element.
    if (options_ == MapDisplayOptions{}) return;
    const auto hook = tree_.appendElement(element, QStringLiteral("hook"));
    set(hook, QStringLiteral("NAME"), QStringLiteral("MapStyle"));
    const auto properties = tree_.appendElement(hook, QStringLiteral("properties"));
    // An empty colour list leaves its property out, while the properties below are written
    // whenever the hook is.
    if (!options_.edgeColorConfiguration.isEmpty())
      set(properties, QStringLiteral("edgeColorConfiguration"), options_.edgeColorConfiguration.join(u','));
    set(properties, QStringLiteral("auto_compact_layout"), flagText(options_.autoCompactLayout));
    set(properties, QStringLiteral("show_note_icons"), flagText(options_.showNoteIcons));
    set(properties, QStringLiteral("show_icons"), options_.showIconsBesideNodes ? QStringLiteral("BESIDE_NODES") : QStringLiteral("HIDE"));
    set(properties, QStringLiteral("show_tags"), options_.showTagsUnderNodes ? QStringLiteral("UNDER_NODES") : QStringLiteral("HIDE"));
    set(properties, QStringLiteral("fit_to_viewport"), flagText(options_.fitToViewport));
  }

  void writeFont(XmlTree::Index element, const NodeStyle& style) {
    // Without this test a node with no font settings would get an empty font element.
    if (!style.fontFamily && !style.fontSize && !style.bold && !style.italic && !style.strikethrough && !style.underline) return;
    const auto font = tree_.appendElement(element, QStringLiteral("font"));
    if (style.fontFamily) set(font, QStringLiteral("NAME"), *style.fontFamily);
    if (style.fontSize) set(font, QStringLiteral("SIZE"), formatFreeplaneNumber(*style.fontSize));
    if (style.bold) set(font, QStringLiteral("BOLD"), QStringLiteral("true"));
    if (style.italic) set(font, QStringLiteral("ITALIC"), QStringLiteral("true"));
    if (style.strikethrough) set(font, QStringLiteral("STRIKETHROUGH"), QStringLiteral("true"));
    if (style.underline) set(font, QStringLiteral("UNDERLINED"), QStringLiteral("true"));
  }

  // STYLE is written even for the usual bezier; colour, width and dash appear only when the edge
  // has its own. The dash uses the border names, not the arrow link numbers.
  void writeEdge(XmlTree::Index element, const EdgeStyle& edgeStyle) {
    const auto edge = tree_.appendElement(element, QStringLiteral("edge"));
    set(edge, QStringLiteral("STYLE"), freeplaneEdgeStyle(edgeStyle.style));
    if (edgeStyle.color) set(edge, QStringLiteral("COLOR"), *edgeStyle.color);
    if (edgeStyle.width) set(edge, QStringLiteral("WIDTH"), formatFreeplaneNumber(*edgeStyle.width));
    if (const auto dash = freeplaneBorderDash(edgeStyle.dash)) set(edge, QStringLiteral("DASH"), *dash);
  }

  void writeCloud(XmlTree::Index element, const NodeCloud& nodeCloud) {
    const auto cloud = tree_.appendElement(element, QStringLiteral("cloud"));
    if (nodeCloud.color) set(cloud, QStringLiteral("COLOR"), *nodeCloud.color);
    set(cloud, QStringLiteral("SHAPE"), freeplaneCloudShape(nodeCloud.shape));
  }

  // Writes the richcontent element of a note or detail that is not blank; returns whether the
  // value must also travel in the app data.
  bool writeRichContent(XmlTree::Index element, const std::optional<QString>& value, const QString& type) {
    if (!value) return false;
    // A blank value gets no element, yet returns true so that the app data can tell an empty note
    // from a missing one.
    if (value->trimmed().isEmpty()) return true;
    // The parsed content lives in a tree of its own, whose indexes mean nothing in tree_; copyFrom
    // brings the nodes over and returns the new index.
    const ParsedXml content = richContentTree(*value);
    const auto rich = tree_.appendElement(element, QStringLiteral("richcontent"));
    set(rich, QStringLiteral("TYPE"), type);
    // The document is written indented, but whitespace added inside markup would become part of
    // the note's text.
    tree_.setCompactContent(rich);
    tree_.append(rich, tree_.copyFrom(content.tree, content.root));
    return needsAppDataCopy(*value, content);
  }

  // indexSheet passes on only relations whose target is a node of the sheet, and DESTINATION uses
  // the same id conversion as that node's ID, so the two texts match.
  void writeArrowLink(XmlTree::Index element, const MapRelation& relation) {
    const RelationStyle& style = relation.style;
    const auto link = tree_.appendElement(element, QStringLiteral("arrowlink"));
    set(link, QStringLiteral("DESTINATION"), freeplaneNodeId(relation.targetId));
    if (relation.label) set(link, QStringLiteral("MIDDLE_LABEL"), *relation.label);
    set(link, QStringLiteral("SHAPE"), freeplaneArrowLinkShape(style.shape));
    if (style.color) set(link, QStringLiteral("COLOR"), *style.color);
    if (style.width) set(link, QStringLiteral("WIDTH"), formatFreeplaneNumber(*style.width));
    set(link, QStringLiteral("TRANSPARENCY"), QString::number(style.transparency));
    // This takes the arrow link table; the names used for borders and edges do not apply here.
    if (const auto dash = freeplaneArrowLinkDash(style.dash)) set(link, QStringLiteral("DASH"), *dash);
    set(link, QStringLiteral("STARTARROW"), freeplaneArrowType(style.startArrow));
    set(link, QStringLiteral("ENDARROW"), freeplaneArrowType(style.endArrow));
    if (style.labelFontSize) set(link, QStringLiteral("FONT_SIZE"), formatFreeplaneNumber(*style.labelFontSize));
    if (style.labelFontFamily) set(link, QStringLiteral("FONT_FAMILY"), *style.labelFontFamily);
  }

  XmlTree& tree_;
  const SheetIndex& index_;
  MapDisplayOptions options_;
};

// Returns a reference into the document, so the document must outlive its use. A map without
// sheets has its own message, apart from an id that matches none.
const MapSheet& chooseSheet(const MapDocument& document, const QString& sheetId) {
  if (document.sheets.isEmpty()) throw ArgumentError(QStringLiteral("the map has no sheet"));
  for (const MapSheet& sheet : document.sheets) {
    if (sheet.id == sheetId) return sheet;
  }
  throw ArgumentError(QStringLiteral("the map has no sheet ") + quoted(sheetId));
}

} // namespace

QString writeFreeplaneSheet(const MapDocument& document, const QString& sheetId) {
  const MapSheet& sheet = chooseSheet(document, sheetId);
  const SheetIndex index = indexSheet(document, sheetId);
  // -1 means not found yet and also keeps the loop going, so the first match wins. The index holds
  // this sheet's nodes alone, so a root id that belongs to another sheet ends in the error below.
  qsizetype root = -1;
  for (size_t i = 0; i < index.nodes.size() && root < 0; ++i) {
    if (index.nodes[i]->id == sheet.rootNodeId) root = qsizetype(i);
  }
  if (root < 0) throw ArgumentError(QStringLiteral("sheet ") + quoted(sheetId) + QStringLiteral(" has no root node"));

  XmlTree tree;
  const auto map = tree.addElement(QStringLiteral("map"));
  tree.setAttribute(map, QStringLiteral("version"), QStringLiteral("freeplane 1.12.1"));
  SheetWriter writer(tree, index);
  writer.setDisplayOptions(document.displayOptions);
  // Made once and handed only to the root, which carries the data of the whole map.
  const Json mapData = mapAppData(document, sheet);

  // Each node's element is made when its parent is written, so siblings keep their order; the
  // walk uses its own stack, however deep the branch. A parent chain that loops back is written
  // once.
  struct Step {
    qsizetype node;
    XmlTree::Index element;
  };
  // One flag per position in index.nodes, set as soon as a node has an element or is about to be
  // written.
  std::vector<bool> written(index.nodes.size(), false);
  std::vector<Step> stack{{root, tree.appendElement(map, QStringLiteral("node"))}};
  while (!stack.empty()) {
    // Copied before the pop, which destroys the stack's own entry.
    const Step step = stack.back();
    stack.pop_back();
    // Children are already marked when they are queued; this line matters for the root, which
    // would otherwise get a second element if a node below it were listed as its parent.
    written[step.node] = true;
    const MapNode& node = *index.nodes[step.node];
    writer.writeNode(step.element, node, step.node == root ? &mapData : nullptr);
    const auto children = index.children.constFind(node.id);
    if (children == index.children.constEnd()) continue;
    std::vector<Step> next;
    for (const qsizetype child : *children) {
      if (written[child]) continue;
      // Marking at queue time rather than at writing time keeps a child from being queued twice,
      // for instance when two nodes share an id and therefore the same child list.
      written[child] = true;
      next.push_back({child, tree.appendElement(step.element, QStringLiteral("node"))});
    }
    // Pushed in reverse so that the first child is popped first: children A, B, C go on as C, B,
    // A, and A's whole branch is written before B.
    stack.insert(stack.end(), next.rbegin(), next.rend());
  }
  return tree.writeIndented(map);
}

} // namespace corvane
