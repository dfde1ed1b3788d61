/*
 * Describes a node and its surroundings as prompt text. buildNodeContext finds the path from the
 * root, writes each step with its summary and siblings, then the path in one line and the direct
 * children. Two lookups built from the same node list, by id and by parent, serve this.
 * summarizeNode is also used for the map outline, so a change to it shows in both.
 */
#include "ai/map/prompts/node_context.h"

#include "ai/map/prompts/prompt_text.h"
#include "model/reserved_attributes.h"

#include <QSet>
#include <QStringBuilder>

#include <algorithm>

namespace corvane {

namespace {

constexpr int siblingsShown = 10;

void writeHtmlLine(QString& buffer, QStringView indent, QLatin1StringView label, const std::optional<QString>& html) {
  // The stored HTML decides whether the line is written, so a note of empty tags still gives
  // its (empty) line.
  if (!html || html->trimmed().isEmpty()) return;
  buffer += indent % label % clipSummary(htmlToPromptText(*html)) % u'\n';
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// The indices of `nodes` under each parent id, in list order: one pass, so sibling and child
// lookups cost nothing per path step.
QHash<QString, QList<qsizetype>> childrenByParent(const QList<MapNode>& nodes) {
  QHash<QString, QList<qsizetype>> children;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parentId) children[*nodes[i].parentId].append(i);
  }
  return children;
}

void writeSiblings(QString& buffer, const QList<MapNode>& nodes, const QList<qsizetype>& family, const MapNode& node) {
  QStringList shown;
  bool more = false;
  for (const qsizetype index : family) {
    if (nodes[index].id == node.id) continue;
    // Tested before adding, so the mark appears only if an eleventh sibling exists; exactly ten
    // are listed without it.
    if (shown.size() == siblingsShown) {
      more = true;
      break;
    }
    shown.append(quoted(nodes[index].text));
  }
  if (shown.isEmpty()) return;
  buffer += QStringLiteral("  Siblings: ") + shown.join(QStringLiteral(", "));
  if (more) buffer += QStringLiteral(", \u2026");
  buffer += u'\n';
}

} // namespace

// The index points into the list's own elements: the list must outlive it and stay unchanged. If
// an id occurs twice, the later node wins.
NodesById indexNodesById(const QList<MapNode>& nodes) {
  NodesById byId;
  byId.reserve(nodes.size());
  for (const MapNode& node : nodes) byId.insert(node.id, &node);
  return byId;
}

void summarizeNode(QString& buffer, const MapNode& node, QStringView indent) {
  buffer += indent % QLatin1String("Node ID: [") % shortNodeId(node.id) % QLatin1String("]\n");
  writeHtmlLine(buffer, indent, QLatin1StringView("Note: "), node.noteHtml);
  writeHtmlLine(buffer, indent, QLatin1StringView("Details: "), node.detailHtml);
  if (!node.tags.isEmpty()) buffer += indent % QLatin1String("Tags: ") % node.tags.join(QStringLiteral(", ")) % u'\n';
  if (!node.attributes.isEmpty()) {
    QStringList pairs;
    for (const NodeAttribute& attribute : visibleAttributes(node)) pairs.append(attribute.key + u'=' + attribute.value);
    // Checked again because a node may have attributes of which none is visible.
    if (!pairs.isEmpty()) buffer += indent % QLatin1String("Attributes: ") % clipSummary(pairs.join(QStringLiteral(", "))) % u'\n';
  }
  if (node.link) {
    const QString link = node.link->trimmed();
    if (!link.isEmpty()) buffer += indent % QLatin1String("Link: ") % clipSummary(link) % u'\n';
  }
  if (!node.icons.isEmpty()) buffer += indent % QLatin1String("Icons: ") % node.icons.join(QStringLiteral(", ")) % u'\n';
}

// Climbs from the node and reverses at the end: C under B under A is collected as C, B, A and
// returned as A, B, C. A missing parent or an id already seen ends the climb. The node itself is
// always included, even if the index lacks it.
QList<MapNode> pathFromRoot(const MapNode& node, const NodesById& nodesById) {
  QList<MapNode> path;
  QSet<QString> seen;
  const MapNode* current = &node;
  while (current && !seen.contains(current->id)) {
    seen.insert(current->id);
    path.append(*current);
    if (!current->parentId) break;
    current = nodesById.value(*current->parentId, nullptr);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

QString buildNodeContext(const QList<MapNode>& nodes, const MapNode& node, const QString& heading) {
  const QList<MapNode> path = pathFromRoot(node, indexNodesById(nodes));
  const auto children = childrenByParent(nodes);
  QString buffer = heading + u'\n';
  QStringList texts;
  texts.reserve(path.size());
  for (qsizetype i = 0; i < path.size(); ++i) {
    const MapNode& step = path[i];
    // The last step is tested first, so a root that is itself selected is labelled "Selected".
    const QString label = i == path.size() - 1 ? QStringLiteral("Selected")
                          : i == 0             ? QStringLiteral("Root")
                                               : QStringLiteral("Ancestor");
    buffer += QStringLiteral("- ") + label + QStringLiteral(": ") + quoted(step.text) + u'\n';
    summarizeNode(buffer, step, u"  ");
    // A node without a parent id gets no sibling line.
    if (step.parentId) writeSiblings(buffer, nodes, children.value(*step.parentId), step);
    texts.append(step.text);
  }
  buffer += QStringLiteral("Path from root: ") + texts.join(QStringLiteral(" > ")) + u'\n';
  buffer += QStringLiteral("\nImmediate children:\n");
  const QList<qsizetype> own = children.value(node.id);
  for (const qsizetype index : own) {
    buffer += QStringLiteral("- ") + quoted(nodes[index].text) + u'\n';
    summarizeNode(buffer, nodes[index], u"  ");
  }
  if (own.isEmpty()) buffer += QStringLiteral("- none\n");
  return withoutTrailingSpace(std::move(buffer));
}

} // namespace corvane
