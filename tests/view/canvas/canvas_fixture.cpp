/*
 * Builds map documents in memory for the canvas tests, from single nodes up to one map that mixes
 * shapes, dashes, icons, tags, analysis attributes and relations. Everything is placed on map "m"
 * and sheet "s", and nodes refer to each other by id, so an id changed in one place must be
 * changed wherever it serves as a parent or a relation's end. A small runner for work split into
 * parts over threads is here too.
 */
#include "canvas_fixture.h"

#include <thread>
#include <vector>

namespace corvane::test {

// Passing std::nullopt as the parent makes a root. A parent id is stored without a check, so a
// test may name one that is in no document.
MapNode fixtureNode(const QString& id, const std::optional<QString>& parentId, const QString& text) {
  MapNode node;
  node.id = id;
  node.mapId = QStringLiteral("m");
  node.sheetId = QStringLiteral("s");
  node.parentId = parentId;
  node.text = text;
  return node;
}

// The first node's id goes into the sheet, so the root has to lead the list; an empty list leaves
// that id empty. The sheet is filled in before `nodes` is moved from, because it still reads the
// first node.
MapDocument documentOf(QList<MapNode> nodes, QList<MapRelation> relations) {
  MapDocument document = MapDocument::empty(QStringLiteral("m"));
  document.sheets = {MapSheet{QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("Sheet"),
                              nodes.isEmpty() ? QString() : nodes.first().id, 0}};
  document.nodes = std::move(nodes);
  document.relations = std::move(relations);
  return document;
}

// The content is fixed, with no random or time-dependent part, so each call builds the same map.
MapDocument richFixtureMap() {
  const QString root = QStringLiteral("root");
  QList<MapNode> nodes{fixtureNode(root, std::nullopt, QStringLiteral("Corvane canvas"))};
  const QList<NodeShape> shapes{NodeShape::fork,    NodeShape::oval,          NodeShape::bubble,  NodeShape::roundRect,
                                NodeShape::diamond, NodeShape::parallelogram, NodeShape::hexagon, NodeShape::callout};
  const QList<DashPattern> dashes{DashPattern::solid, DashPattern::dashed, DashPattern::dotted, DashPattern::closeDots};
  // The root holds index 0, so shape i lands at nodes[i + 1]. The loop that sets the sides further
  // down counts on this and moves shape0, shape2, shape4 and shape6, so nothing may be inserted
  // before or between these nodes.
  for (int i = 0; i < shapes.size(); ++i) {
    MapNode node = fixtureNode(QStringLiteral("shape%1").arg(i), root, enumName(shapes[i]));
    node.style.shape = shapes[i];
    // The four dashes repeat over the eight shapes: shape5 takes dashes[1], dashed, and is also
    // the one with a set border width. The background goes to shapes 1, 4 and 7.
    node.style.borderDash = dashes[i % dashes.size()];
    if (i % 3 == 1) node.style.backgroundColor = QStringLiteral("#FFE082");
    if (i == 5) node.style.borderWidth = 2;
    nodes.append(node);
  }
  MapNode icons = fixtureNode(QStringLiteral("icons"), QStringLiteral("shape0"), QStringLiteral("Icons and badges"));
  icons.icons = {QStringLiteral("checkmark"), QStringLiteral("warning"), QStringLiteral("priority_3"),
                 QStringLiteral("idea"),      QStringLiteral("star"),    QStringLiteral("flag"),
                 QStringLiteral("stop")};
  icons.noteHtml = QStringLiteral("<p>A note</p>");
  icons.link = QStringLiteral("https://example.org/");
  nodes.append(icons);
  MapNode tags = fixtureNode(QStringLiteral("tags"), QStringLiteral("shape0"), QStringLiteral("Tagged"));
  tags.tags = {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"), QStringLiteral("delta"),
               QStringLiteral("epsilon")};
  tags.cloud = NodeCloud{QStringLiteral("#4CAF50"), CloudShape::arc};
  nodes.append(tags);
  MapNode longText = fixtureNode(QStringLiteral("long"), QStringLiteral("shape1"),
                                 QStringLiteral("A long title that has to wrap over several lines because it says a "
                                                "great deal more than one line of a node may hold, and then more"));
  longText.detailHtml = QStringLiteral(
      "<p>The detail of this node, shown in italics below everything else and cut "
      "after two lines when it goes on and on.</p>");
  nodes.append(longText);
  // A node without text, which still needs a size and a place and is one end of a relation below.
  nodes.append(fixtureNode(QStringLiteral("empty"), QStringLiteral("shape1"), QString()));
  MapNode collapsed = fixtureNode(QStringLiteral("collapsed"), QStringLiteral("shape2"), QStringLiteral("Collapsed"));
  // The three children added next give the collapsed node something to hide.
  collapsed.collapsed = true;
  nodes.append(collapsed);
  for (int i = 0; i < 3; ++i)
    nodes.append(fixtureNode(QStringLiteral("hidden%1").arg(i), QStringLiteral("collapsed"), QStringLiteral("Hidden")));
  MapNode stale = fixtureNode(QStringLiteral("stale"), QStringLiteral("shape4"), QStringLiteral("Stale service"));
  // The key has to accompany the other attributes, since marks are made only for nodes that have
  // one.
  stale.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("svc/a")},
                      {QStringLiteral("cvx.analysisStale"), QStringLiteral("1")},
                      {QStringLiteral("cvx.analysisRole"), QStringLiteral("service")}};
  stale.style.backgroundColor = QStringLiteral("#1976D2");
  nodes.append(stale);
  MapNode incomplete = fixtureNode(QStringLiteral("incomplete"), QStringLiteral("shape4"), QStringLiteral("Gave up"));
  incomplete.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("svc/b")},
                           {QStringLiteral("cvx.analysisIncomplete"), QStringLiteral("timeout")}};
  nodes.append(incomplete);
  MapNode truncated = fixtureNode(QStringLiteral("truncated"), QStringLiteral("shape6"), QStringLiteral("Too many"));
  truncated.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("svc/c")},
                          {QStringLiteral("cvx.analysisTruncated"), QStringLiteral("3")}};
  nodes.append(truncated);
  // Half the first-level nodes on the left so both sides are drawn.
  for (int i = 0; i < shapes.size(); i += 2) nodes[i + 1].positionSide = PositionSide::topOrLeft;

  QList<MapRelation> relations;
  const QList<std::pair<ArrowType, ArrowType>> arrows{{ArrowType::none, ArrowType::defaultArrow},
                                                      {ArrowType::circle, ArrowType::defaultArrow},
                                                      {ArrowType::square, ArrowType::circle},
                                                      {ArrowType::defaultArrow, ArrowType::square}};
  // Each pair joins nodes under different first-level branches, so no relation runs between a
  // parent and its child. Entry i belongs to entry i of `arrows` and of `dashes`; a fifth arrow
  // pair would need a fifth entry in both.
  const QList<std::pair<QString, QString>> ends{{QStringLiteral("icons"), QStringLiteral("long")},
                                                {QStringLiteral("tags"), QStringLiteral("stale")},
                                                {QStringLiteral("shape3"), QStringLiteral("shape7")},
                                                {QStringLiteral("empty"), QStringLiteral("truncated")}};
  for (int i = 0; i < arrows.size(); ++i) {
    MapRelation relation;
    relation.id = QStringLiteral("rel%1").arg(i);
    relation.mapId = QStringLiteral("m");
    relation.sheetId = QStringLiteral("s");
    relation.sourceId = ends[i].first;
    relation.targetId = ends[i].second;
    relation.style.startArrow = arrows[i].first;
    relation.style.endArrow = arrows[i].second;
    relation.style.dash = dashes[i];
    // One relation has its own colour and another its own width; the others keep the style's
    // defaults for these.
    if (i == 2) relation.style.color = QStringLiteral("#E53935");
    if (i == 3) relation.style.width = 2.5;
    relation.label = QStringLiteral("relation %1").arg(i);
    relations.append(relation);
  }
  return documentOf(nodes, relations);
}

// The calling thread does part 0 itself, so three parts start two threads, one part starts none
// and zero parts do nothing. The parts may run in any order and at the same time, so `work` must
// guard whatever they share.
void runOnThreads(int parts, const std::function<void(int part)>& work) {
  std::vector<std::thread> threads;
  for (int part = 1; part < parts; ++part) threads.emplace_back(work, part);
  if (parts > 0) work(0);
  // Joining before the return keeps alive whatever `work` refers to in the caller, and lets the
  // caller read the results of every part afterwards.
  for (std::thread& thread : threads) thread.join();
}

} // namespace corvane::test
