// A canvas that is reloaded step by step shows exactly what a canvas built afresh on the same
// document shows: the views it keeps across a reload are never stale.
#include "canvas_fixture.h"
#include "../pinned_fonts.h"
#include "model/subtree_ids.h"
#include "model/unpositioned_placement.h"
#include "view/ui/canvas/map_canvas.h"
#include "view/ui/canvas/kept_edge_layers.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace corvane {
namespace {

using test::fixtureNode;

// Everything the editor page hands the canvas.
struct CanvasInputs {
  MapDocument document;
  bool dark = false;
  QSet<QString> aiContributions;
  QSet<QString> aiChanged;
  QSet<QString> findMatches;
  std::optional<QString> currentFind;
  QHash<QString, QColor> branchColors;
  std::optional<QString> cutBranchRoot;
};

void apply(MapCanvas& canvas, const CanvasInputs& in) {
  // In the page's order: colours and marks first, then the document.
  canvas.setTheme(in.dark ? CanvasTheme::dark() : CanvasTheme::light());
  canvas.setAiContributionNodeIds(in.aiContributions);
  canvas.setAiChangedNodeIds(in.aiChanged);
  canvas.setCutBranchRootId(in.cutBranchRoot);
  canvas.setBranchColors(in.branchColors);
  canvas.setDocument(in.document, 0);
  canvas.setFindResults(in.findMatches, in.currentFind);
}

std::unique_ptr<MapCanvas> makeCanvas() {
  auto canvas = std::make_unique<MapCanvas>(MapCanvasServices{});
  canvas->setBaseFont(test::pinnedFont());
  canvas->setAnimationsEnabled(false);
  canvas->resize(900, 600);
  return canvas;
}

// A sheet of `count` nodes, each parent with up to `fanOut` children, distinct titles and a mix
// of tags, icons and details.
MapDocument generatedSheet(int count, int fanOut) {
  QList<MapNode> nodes;
  for (int i = 0; i < count; ++i) {
    MapNode node = fixtureNode(QStringLiteral("n%1").arg(i),
                               i == 0 ? std::nullopt : std::optional(QStringLiteral("n%1").arg((i - 1) / fanOut)),
                               i % 7 == 0 ? QStringLiteral("A longer title that wraps onto a second line %1").arg(i)
                                          : QStringLiteral("Topic %1").arg(i));
    if (i % 5 == 0) node.tags = {QStringLiteral("todo"), QStringLiteral("idea")};
    if (i % 11 == 0) node.icons = {QStringLiteral("flag")};
    if (i % 13 == 0) node.detailHtml = QStringLiteral("<p>Some detail for %1</p>").arg(i);
    if (i > 0 && i <= fanOut && i % 2 == 0) node.positionSide = PositionSide::topOrLeft;
    nodes.append(node);
  }
  return test::documentOf(nodes);
}

MapNode* nodeOf(MapDocument& document, const QString& id) {
  for (MapNode& node : document.nodes)
    if (node.id == id) return &node;
  return nullptr;
}

// The node at `k` among the non-root nodes that are still there (cycling).
QString pick(const MapDocument& document, int k) { return document.nodes[1 + k % (document.nodes.size() - 1)].id; }

// A branch of `count` new nodes under `parentId`, six children a node.
QList<MapNode> pastedBranch(const QString& parentId, int count) {
  QList<MapNode> nodes;
  for (int i = 0; i < count; ++i)
    nodes.append(fixtureNode(QStringLiteral("p%1").arg(i),
                             i == 0 ? parentId : QStringLiteral("p%1").arg((i - 1) / 6),
                             QStringLiteral("Pasted %1").arg(i)));
  return nodes;
}

QSet<QString> parentIds(const MapDocument& document) {
  QSet<QString> parents;
  for (const MapNode& node : document.nodes)
    if (node.parentId) parents.insert(*node.parentId);
  return parents;
}

struct Step {
  const char* name;
  std::function<void(CanvasInputs&)> change;
};

const QList<Step>& steps() {
  static const QList<Step> table{
      {"rename keeping the box",
       [](CanvasInputs& in) {
         // Digits of the pinned font are all as wide.
         QString& text = nodeOf(in.document, pick(in.document, 2))->text;
         const QChar last = text.isEmpty() ? QChar('a') : text.back();
         text = text.chopped(text.isEmpty() ? 0 : 1) +
                (last.isDigit() ? QChar('0' + (last.digitValue() + 1) % 10) : QChar(last == 'a' ? 'e' : 'a'));
       }},
      {"rename changing the box",
       [](CanvasInputs& in) {
         nodeOf(in.document, pick(in.document, 3))->text =
             QStringLiteral("A renamed topic whose new title is a good deal longer than before");
       }},
      {"style edit", [](CanvasInputs& in) { nodeOf(in.document, pick(in.document, 4))->style.backgroundColor = "#FFE082"; }},
      {"add child",
       [](CanvasInputs& in) {
         in.document.nodes.append(fixtureNode("added", pick(in.document, 1), QStringLiteral("Added child")));
       }},
      {"delete a branch",
       [](CanvasInputs& in) {
         const QSet<QString> gone = subtreeIds(pick(in.document, 5), in.document.nodes, in.document.nodes[0].id);
         in.document.nodes.removeIf([&](const MapNode& node) { return gone.contains(node.id); });
       }},
      {"collapse", [](CanvasInputs& in) { nodeOf(in.document, in.document.nodes[1].id)->collapsed = true; }},
      {"rename of a collapsed node",
       [](CanvasInputs& in) {
         nodeOf(in.document, in.document.nodes[1].id)->text = QStringLiteral("A folded topic with a much longer title");
       }},
      // The fold's chip counts one child more; undone, one fewer.
      {"add child to a folded node",
       [](CanvasInputs& in) {
         in.document.nodes.append(fixtureNode("added below the fold", in.document.nodes[1].id, QStringLiteral("Hidden child")));
       }},
      {"expand", [](CanvasInputs& in) { nodeOf(in.document, in.document.nodes[1].id)->collapsed = false; }},
      // The root's middle child on its right: its branch holds neither the top-most nor the
      // left-most node, so its fold moves no other node.
      {"collapse a branch in the middle", [](CanvasInputs& in) { nodeOf(in.document, in.document.nodes[3].id)->collapsed = true; }},
      // Between two folds patched in place, a node added where the sheet is patched too: the next
      // fold must lay out the sheet with it.
      {"add child beside the folded branch",
       [](CanvasInputs& in) {
         in.document.nodes.append(fixtureNode("added beside the fold", pick(in.document, 6), QStringLiteral("Beside")));
       }},
      {"expand the branch in the middle", [](CanvasInputs& in) { nodeOf(in.document, in.document.nodes[3].id)->collapsed = false; }},
      {"collapse all but the find results",
       [](CanvasInputs& in) {
         const QString rootId = in.document.nodes[0].id;
         QSet<QString> open;
         for (const QString& match : in.findMatches)
           for (const MapNode* node = nodeOf(in.document, match); node && node->parentId && node->id != rootId;
                node = nodeOf(in.document, *node->parentId))
             open.insert(*node->parentId);
         for (const QString& id : parentIds(in.document))
           if (!open.contains(id)) nodeOf(in.document, id)->collapsed = true;
       }},
      // Shown again by the next step, it must come back with its new size.
      {"rename of a node hidden by a fold",
       [](CanvasInputs& in) {
         const QString rootId = in.document.nodes[0].id;
         for (MapNode& node : in.document.nodes) {
           const MapNode* parent = node.parentId ? nodeOf(in.document, *node.parentId) : nullptr;
           if (!parent || parent->id == rootId || !parent->collapsed) continue;
           node.text = QStringLiteral("A hidden topic renamed to a title far longer than any other on the sheet");
           return;
         }
       }},
      {"expand all",
       [](CanvasInputs& in) {
         for (MapNode& node : in.document.nodes) node.collapsed = false;
       }},
      {"move",
       [](CanvasInputs& in) {
         MapNode* node = nodeOf(in.document, pick(in.document, 6));
         node->positionX = 900;
         node->positionY = -700;
         node->positionManual = true;
       }},
      {"reparent",
       [](CanvasInputs& in) {
         const QString moved = pick(in.document, 7);
         const QString target = in.document.nodes[2].id;
         if (!subtreeIds(moved, in.document.nodes, in.document.nodes[0].id).contains(target)) nodeOf(in.document, moved)->parentId = target;
       }},
      {"paste of 500 nodes", [](CanvasInputs& in) { in.document.nodes.append(pastedBranch(pick(in.document, 8), 500)); }},
      {"AI badge set change", [](CanvasInputs& in) { in.aiContributions = {pick(in.document, 9), "p3"}; }},
      {"AI change marks", [](CanvasInputs& in) { in.aiChanged = {pick(in.document, 10)}; }},
      {"theme", [](CanvasInputs& in) { in.dark = true; }},
      {"branch colours",
       [](CanvasInputs& in) {
         const QList<QColor> palette{QColor("#D32F2F"), QColor("#1976D2"), QColor("#2E7D32")};
         int i = 0;
         for (const MapNode& node : in.document.nodes)
           if (node.parentId == in.document.nodes[0].id) {
             for (const QString& id : subtreeIds(node.id, in.document.nodes, in.document.nodes[0].id)) in.branchColors.insert(id, palette[i % 3]);
             ++i;
           }
       }},
      {"a cut branch hidden", [](CanvasInputs& in) { in.cutBranchRoot = pick(in.document, 11); }},
      {"a write from elsewhere",
       [](CanvasInputs& in) {
         MapNode* node = nodeOf(in.document, pick(in.document, 12));
         node->text += QStringLiteral(" (edited on another device)");
         node->tags.append(QStringLiteral("synced"));
       }},
  };
  return table;
}

class CanvasReloadTest : public ::testing::TestWithParam<const char*> {
 protected:
  static MapDocument sheetNamed(const std::string& name) {
    if (name == "six_children") return generatedSheet(160, 6);
    if (name == "all_under_the_root") return generatedSheet(120, 1'000'000);
    if (name == "six_children_placed" || name == "all_under_the_root_placed") {
      // Every node at a stored point, as the position back-fill leaves a sheet.
      NodeMeasurer measurer(test::pinnedFont());
      return placeUnpositionedDocumentNodes(sheetNamed(name.substr(0, name.size() - 7)), measurer);
    }
    return test::richFixtureMap();
  }

  // The reloaded canvas against a fresh one on the same inputs.
  void expectSameAsFresh(MapCanvas& reloaded, const CanvasInputs& in, const std::string& step) {
    SCOPED_TRACE(step);
    auto fresh = makeCanvas();
    apply(*fresh, in);
    fresh->setSelectedNodeId(reloaded.selectedNodeId());
    EXPECT_EQ(reloaded.sheetLayout().positions, fresh->sheetLayout().positions);
    EXPECT_EQ(reloaded.sheetLayout().extent, fresh->sheetLayout().extent);
    for (const MapNode& node : in.document.nodes) {
      const NodeView* kept = reloaded.nodeView(node.id);
      const NodeView* built = fresh->nodeView(node.id);
      ASSERT_EQ(kept != nullptr, built != nullptr) << node.id.toStdString();
      if (!kept) continue;
      EXPECT_TRUE(kept->input() == built->input()) << node.id.toStdString();
      EXPECT_EQ(kept->size(), built->size()) << node.id.toStdString();
      EXPECT_TRUE(kept->layout() == built->layout()) << node.id.toStdString();
      EXPECT_TRUE(kept->appearance() == built->appearance()) << node.id.toStdString();
      EXPECT_EQ(kept->marks(), built->marks()) << node.id.toStdString();
    }
    EXPECT_EQ(reloaded.builtViewCount(), int(reloaded.sheetLayout().positions.size()));
    EXPECT_EQ(reloaded.expandChips(), fresh->expandChips());
    const EdgePainterInput& a = reloaded.edgeLayer().input();
    const EdgePainterInput& b = fresh->edgeLayer().input();
    EXPECT_EQ(*a.nodes, *b.nodes);
    EXPECT_EQ(*a.anchors, *b.anchors);
    EXPECT_EQ(*a.nodeBoxes, *b.nodeBoxes);
    EXPECT_EQ(a.relations, b.relations);
    EXPECT_EQ(a.connectorColors, b.connectorColors);
    EXPECT_EQ(a.defaultConnectorColor, b.defaultConnectorColor);

    const QTransform view = reloaded.viewTransform();
    fresh->setViewTransform(view);
    const QImage whole = reloaded.grab().toImage();
    EXPECT_EQ(whole, fresh->grab().toImage()) << "at 100 %";
    // A part of the frame painted again on its own (an overlay that moved) shows the whole frame's
    // pixels there.
    const QRect part(reloaded.width() / 4, reloaded.height() / 5, reloaded.width() / 3, reloaded.height() / 4);
    QImage partial(whole.size(), whole.format());
    partial.fill(Qt::magenta);
    const int copiedParts = reloaded.edgeLayerImage().copiedParts();
    reloaded.render(&partial, part.topLeft(), QRegion(part));
    EXPECT_EQ(partial.copy(part), whole.copy(part)) << "a part painted again";
    EXPECT_EQ(reloaded.edgeLayerImage().copiedParts(), copiedParts + 1) << "a part painted again";
    reloaded.fitToScreen();
    fresh->fitToScreen();
    EXPECT_EQ(reloaded.viewTransform(), fresh->viewTransform());
    EXPECT_EQ(reloaded.grab().toImage(), fresh->grab().toImage()) << "at fit";
    reloaded.setViewTransform(view);
    // The next step's first frame at this view may reuse this one's connector layer.
    reloaded.grab();
  }
};

TEST_P(CanvasReloadTest, EveryStepAndItsUndoShowWhatAFreshCanvasShows) {
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  // A find result far out of view and one in view, both on nodes no step removes.
  const QString farAway = in.document.nodes.last().id;
  in.findMatches = {farAway, in.document.nodes[1].id};
  in.currentFind = in.document.nodes[1].id;

  auto reloaded = makeCanvas();
  QSignalSpy narrowed(reloaded.get(), &MapCanvas::findResultsNarrowed);
  apply(*reloaded, in);
  reloaded->setSelectedNodeId(in.document.nodes[0].id);
  expectSameAsFresh(*reloaded, in, "open");

  QList<CanvasInputs> before;
  const bool placed = std::string_view(GetParam()).ends_with("_placed");
  for (const Step& step : steps()) {
    before.append(in);
    step.change(in);
    if (placed) {
      // As the editor's commands do, new nodes come with places of their own.
      NodeMeasurer measurer(test::pinnedFont());
      in.document = placeUnpositionedDocumentNodes(in.document, measurer);
    }
    const auto anchorsBefore = reloaded->edgeLayer().input().anchors;
    const quint64 layerBefore = reloaded->edgeLayer().layerKey();
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    const std::string_view name(step.name);
    if (placed && GetParam() == std::string("six_children_placed") &&
        (name == "collapse a branch in the middle" || name == "expand the branch in the middle")) {
      // A fold on a sheet of stored places that moves no other node patches the shown nodes.
      EXPECT_EQ(reloaded->rebuildCount(), rebuildsBefore) << step.name;
    }
    if (placed && (name == "collapse all but the find results" || name == "expand all")) {
      // Folding every branch shifts the whole sheet into its margin: the shown nodes, their index
      // entries and connectors are moved with it instead of built again.
      EXPECT_EQ(reloaded->rebuildCount(), rebuildsBefore) << step.name;
    }
    if (GetParam() == std::string("six_children_placed") &&
        (name == "add child" || name == "delete a branch" || name == "add child beside the folded branch")) {
      // A node added beside its siblings or a branch removed where every node keeps a stored
      // place moves no other: the shown nodes are renumbered and patched. (On the flat sheet the
      // child goes left of the left-most node, which shifts the whole sheet.)
      EXPECT_EQ(reloaded->rebuildCount(), rebuildsBefore) << step.name;
    }
    if (placed && (name == "rename keeping the box" || name == "rename changing the box" || name == "style edit" ||
                   name == "rename of a collapsed node")) {
      // No node moves on a sheet of stored places: the layout and the connectors are kept, and
      // without relations so is the connector layer's image.
      EXPECT_EQ(reloaded->edgeLayer().input().anchors, anchorsBefore) << step.name;
      EXPECT_EQ(reloaded->edgeLayer().layerKey(), layerBefore) << step.name;
    }
    if (std::string_view(step.name) == "style edit" || std::string_view(step.name) == "rename keeping the box") {
      // At most the edited node's view is built again.
      EXPECT_GE(reloaded->builtViewCount(), reloaded->sheetLayout().positions.size() - 1) << step.name;
    }
    expectSameAsFresh(*reloaded, in, step.name);
  }
  for (qsizetype i = steps().size() - 1; i >= 0; --i) {
    in = before[i];
    apply(*reloaded, in);
    expectSameAsFresh(*reloaded, in, std::string("undo of ") + steps()[i].name);
  }
  // Steps that change a few connectors paint again only the tiles where they changed, with the
  // pixels of a whole frame (compared above).
  EXPECT_GT(reloaded->edgeLayerImage().patchedFrames(), 0);
  QCoreApplication::processEvents();
  // The result out of view stayed a result: it has a place in the layout whether or not its
  // view was ever built.
  for (const QList<QVariant>& emitted : narrowed)
    EXPECT_TRUE(emitted[0].value<QSet<QString>>().contains(farAway)) << "narrowed away a result out of view";
}

// Collapsing every branch and expanding them again, as the store writes it: each toggled row
// with a new modified time.
TEST_P(CanvasReloadTest, FoldingEveryBranchBackAndForthShowsWhatAFreshCanvasShows) {
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  const QSet<QString> parents = parentIds(in.document);
  QDateTime stamp = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
  const auto foldAll = [&](bool collapsed) {
    stamp = stamp.addSecs(1);
    for (MapNode& node : in.document.nodes)
      if (parents.contains(node.id)) {
        node.collapsed = collapsed;
        node.modifiedAt = stamp;
      }
  };
  // A parent below the root; on a sheet all under the root, none: a leaf instead.
  const QString rootId = in.document.nodes[0].id;
  QString folded = in.document.nodes[1].id;
  for (const MapNode& node : in.document.nodes)
    if (node.id != rootId && parents.contains(node.id)) {
      folded = node.id;
      break;
    }
  const bool generated = GetParam() != std::string("rich");
  const bool tree = std::string_view(GetParam()).starts_with("six_children");
  const QString hidden = in.document.nodes.last().id;
  struct Step {
    const char* name;
    std::function<void()> change;
    bool foldsBack; // on a sheet of stored places: takes up what was shown before the last fold
  };
  const std::vector<Step> table{
      {"collapse all", [&] { foldAll(true); }, false},
      {"expand all", [&] { foldAll(false); }, true},
      {"collapse all again", [&] { foldAll(true); }, true},
      // Written with the fold, a rename of a folded node that changes its box.
      {"expand all with a folded node renamed",
       [&] {
         foldAll(false);
         nodeOf(in.document, folded)->text = QStringLiteral("A folded topic renamed to a much longer title");
       },
       false},
      {"collapse all", [&] { foldAll(true); }, false},
      {"rename of a hidden node", [&] { nodeOf(in.document, hidden)->text = QStringLiteral("Renamed while hidden"); }, false},
      {"expand all after the rename", [&] { foldAll(false); }, false},
      {"collapse all but one branch",
       [&] {
         foldAll(true);
         nodeOf(in.document, folded)->collapsed = false;
       },
       false},
      {"expand all", [&] { foldAll(false); }, true},
  };
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->setSelectedNodeId(in.document.nodes[0].id);
  std::vector<quint64> layers{reloaded->edgeLayer().layerKey()};
  for (const Step& step : table) {
    step.change();
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    const quint64 layer = reloaded->edgeLayer().layerKey();
    // On the generated sheets, placed or not, the connectors and their image are those of two
    // steps before exactly when it folds back. (The root's own fold hides nothing, so a sheet all
    // under the root never folds back; on the rich map a fold of a few nodes may be patched
    // instead.)
    if (generated) {
      const bool foldsBack = tree && step.foldsBack;
      EXPECT_EQ(layers.size() >= 2 && layer == layers[layers.size() - 2], foldsBack) << step.name;
      if (foldsBack) {
        EXPECT_EQ(reloaded->rebuildCount(), rebuildsBefore) << step.name;
      }
    }
    layers.push_back(layer);
    expectSameAsFresh(*reloaded, in, step.name);
  }
}

// On a shown canvas, where each reload paints its connector layer ahead for the frame after it:
// folds of every branch with an edit before each (nothing to fold back to), a fold of all but
// one branch, and a reload whose view moves before its frame, each frame against a fresh canvas.
TEST_P(CanvasReloadTest, FoldsOfEveryBranchAfterAnEditOnAShownCanvasShowWhatAFreshCanvasShows) {
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  const QSet<QString> parents = parentIds(in.document);
  const auto foldAll = [&](bool collapsed) {
    for (MapNode& node : in.document.nodes)
      if (parents.contains(node.id)) node.collapsed = collapsed;
  };
  const QString renamed = pick(in.document, 3);
  int round = 0;
  const auto rename = [&] { nodeOf(in.document, renamed)->text = QStringLiteral("Renamed %1 to a longer title").arg(++round); };
  const auto below = std::find_if(parents.begin(), parents.end(), [&](const QString& id) { return id != in.document.nodes[0].id; });
  const QString kept = below != parents.end() ? *below : in.document.nodes[0].id;
  auto reloaded = makeCanvas();
  reloaded->show();
  apply(*reloaded, in);
  expectSameAsFresh(*reloaded, in, "open");
  const struct {
    const char* name;
    std::function<void()> change;
  } table[]{
      {"rename", rename},
      {"collapse all", [&] { foldAll(true); }},
      {"rename while collapsed", rename},
      {"expand all", [&] { foldAll(false); }},
      {"rename", rename},
      {"collapse all but one branch",
       [&] {
         foldAll(true);
         nodeOf(in.document, kept)->collapsed = false;
       }},
      {"expand all without an edit before", [&] { foldAll(false); }},
  };
  for (const auto& step : table) {
    step.change();
    apply(*reloaded, in);
    expectSameAsFresh(*reloaded, in, step.name);
  }
  // On the trees the folds make their layers afresh (a flat sheet's only fold, the root's, hides
  // nothing, and the rich map's few folds are patched).
  if (std::string_view(GetParam()).starts_with("six_children")) {
    EXPECT_GT(reloaded->edgeLayerImage().framesTakenAhead(), 0);
  }
  // Painted ahead for a view the frame no longer has.
  rename();
  foldAll(true);
  apply(*reloaded, in);
  reloaded->setViewTransform(reloaded->viewTransform() * QTransform::fromTranslate(37, -21));
  expectSameAsFresh(*reloaded, in, "rename and collapse all, then a pan before the frame");
}

// Random chains of added children, deleted branches and renames that resize. Where nodes stand
// beside their parents most of these change the room of a branch on the side that holds the
// top-most node, so the whole sheet shifts into its margin: the shown nodes are then moved by
// that shift and only the nodes that moved otherwise patched, which must show what a fresh
// canvas shows.
TEST_P(CanvasReloadTest, RandomAddsDeletesAndRenamesShowWhatAFreshCanvasShows) {
  const bool placed = std::string_view(GetParam()).ends_with("_placed");
  std::mt19937 random(1807);
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->setSelectedNodeId(in.document.nodes[0].id);
  int shiftedAndPatched = 0;
  for (int step = 0; step < 14; ++step) {
    const QString target = pick(in.document, int(random() % 1000));
    std::string name;
    switch (random() % 3) {
      case 0:
        name = "add child " + std::to_string(step);
        in.document.nodes.append(fixtureNode(QStringLiteral("random%1").arg(step), target, QStringLiteral("Random %1").arg(step)));
        break;
      case 1: {
        name = "delete a branch " + std::to_string(step);
        const QSet<QString> gone = subtreeIds(target, in.document.nodes, in.document.nodes[0].id);
        if (qsizetype(gone.size()) * 8 > in.document.nodes.size()) continue;
        in.document.nodes.removeIf([&](const MapNode& node) { return gone.contains(node.id); });
        break;
      }
      default:
        name = "rename " + std::to_string(step);
        nodeOf(in.document, target)->text = random() % 2 ? QStringLiteral("Short") : QStringLiteral("A title long enough to wrap onto a second line %1").arg(step);
    }
    if (placed) {
      NodeMeasurer measurer(test::pinnedFont());
      in.document = placeUnpositionedDocumentNodes(in.document, measurer);
    }
    const QPointF rootBefore = reloaded->sheetLayout().positions.value(in.document.nodes[0].id);
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    if (reloaded->rebuildCount() == rebuildsBefore &&
        reloaded->sheetLayout().positions.value(in.document.nodes[0].id) != rootBefore)
      ++shiftedAndPatched;
    expectSameAsFresh(*reloaded, in, name);
  }
  if (GetParam() == std::string("six_children")) {
    EXPECT_GT(shiftedAndPatched, 0);
  }
}

// Edits made once the sheet shown anew sat idle, so that the canvas copied its nodes ahead for
// the next patch to write into: the patch after each rebuild writes into that copy, and every
// step must still show what a fresh canvas shows.
TEST_P(CanvasReloadTest, EditsAfterTheShownSheetSatIdleShowWhatAFreshCanvasShows) {
  std::mt19937 random(1905);
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->setSelectedNodeId(in.document.nodes[0].id);
  reloaded->grab();
  int rebuildsSeen = -1;
  for (int step = 0; step < 8; ++step) {
    if (reloaded->rebuildCount() != rebuildsSeen) {
      rebuildsSeen = reloaded->rebuildCount();
      QTest::qWait(400);
    }
    const QString target = pick(in.document, int(random() % 1000));
    std::string name;
    const QSet<QString> gone = subtreeIds(target, in.document.nodes, in.document.nodes[0].id);
    if (step % 2 == 1 && qsizetype(gone.size()) * 8 <= in.document.nodes.size()) {
      name = "delete a branch " + std::to_string(step);
      in.document.nodes.removeIf([&](const MapNode& node) { return gone.contains(node.id); });
    } else {
      name = "add child " + std::to_string(step);
      in.document.nodes.append(fixtureNode(QStringLiteral("idle%1").arg(step), target, QStringLiteral("Idle %1").arg(step)));
    }
    if (std::string_view(GetParam()).ends_with("_placed")) {
      NodeMeasurer measurer(test::pinnedFont());
      in.document = placeUnpositionedDocumentNodes(in.document, measurer);
    }
    apply(*reloaded, in);
    expectSameAsFresh(*reloaded, in, name);
  }
}

// Random edits, each undone (the document before it shown again), with a write from elsewhere
// after every undo that the canvas is not told about: a node given a stored point near where it
// stands, or its point cleared. The patch reads each place by slot from the run that laid the
// sheet out before and after, so every step's places, boxes and pixels must still be a fresh
// canvas's, margin shifts among them.
TEST_P(CanvasReloadTest, RandomEditsEachUndoneBesideWritesFromElsewhereShowWhatAFreshCanvasShows) {
  const bool placed = std::string_view(GetParam()).ends_with("_placed");
  std::mt19937 random(2718);
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  int patched = 0;
  int reloads = 0;
  const auto reload = [&](const std::string& name) {
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    ++reloads;
    if (reloaded->rebuildCount() == rebuildsBefore) ++patched;
    expectSameAsFresh(*reloaded, in, name);
  };
  for (int step = 0; step < 8 && !::testing::Test::HasFatalFailure(); ++step) {
    const MapDocument before = in.document;
    const QString target = pick(in.document, int(random() % 1000));
    const std::string number = std::to_string(step);
    if (random() % 2 == 0) {
      in.document.nodes.append(fixtureNode(QStringLiteral("undone%1").arg(step), target, QStringLiteral("Undone %1").arg(step)));
    } else {
      const QSet<QString> gone = subtreeIds(target, in.document.nodes, in.document.nodes[0].id);
      if (qsizetype(gone.size()) * 8 > in.document.nodes.size()) continue;
      in.document.nodes.removeIf([&](const MapNode& node) { return gone.contains(node.id); });
    }
    if (placed) {
      NodeMeasurer measurer(test::pinnedFont());
      in.document = placeUnpositionedDocumentNodes(in.document, measurer);
    }
    reload("edit " + number);
    in.document = before;
    reload("undo " + number);
    MapNode& written = *nodeOf(in.document, pick(in.document, int(random() % 1000)));
    if (written.hasPosition() && random() % 2 == 0) {
      written.positionX.reset();
      written.positionY.reset();
    } else {
      const QPointF at = reloaded->sheetLayout().positions.value(written.id) - QPointF(3000, 3000);
      written.positionX = at.x() + 40;
      written.positionY = at.y() + 25;
    }
    reload("a write from elsewhere after " + number);
  }
  EXPECT_GT(patched, 0) << "of " << reloads;
}

// A delete as the editor writes it also changes nodes on both sides of the one removed (its
// siblings' realigned places) in the same reload: the patch that renumbers the shown nodes goes
// on from where the patch that keeps every node met the first node that parted, and still writes
// the changed nodes before it and the node that parted.
TEST_P(CanvasReloadTest, ADeleteWithNodesChangedBeforeAndAfterItShowsWhatAFreshCanvasShows) {
  CanvasInputs in;
  in.document = sheetNamed(GetParam());
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->grab();
  QList<MapNode>& nodes = in.document.nodes;
  const auto isLeaf = [&](const QString& id) {
    return std::none_of(nodes.cbegin(), nodes.cend(), [&](const MapNode& node) { return node.parentId == id; });
  };
  qsizetype gone = nodes.size() / 2;
  while (gone + 1 < nodes.size() && !isLeaf(nodes[gone].id)) ++gone;
  ASSERT_TRUE(isLeaf(nodes[gone].id));
  MapNode& before = nodes[gone / 2];
  before.text = QStringLiteral("Renamed in the reload of a delete, and a good deal longer");
  MapNode& after = nodes[(gone + nodes.size()) / 2];
  if (after.hasPosition())
    after.positionY = *after.positionY + 12;
  else
    after.text += QStringLiteral(" (moved)");
  nodes.removeAt(gone);
  apply(*reloaded, in);
  expectSameAsFresh(*reloaded, in, "a delete with nodes changed before and after it");
}

INSTANTIATE_TEST_SUITE_P(Sheets, CanvasReloadTest, ::testing::Values("six_children", "all_under_the_root", "six_children_placed",
                                                           "all_under_the_root_placed", "rich"),
                         [](const auto& info) { return std::string(info.param); });

class CanvasFoldBesideParents : public CanvasReloadTest {};

// Where nodes stand beside their parents, a reload whose nodes all match the shown ones in order
// but move others (a new size, a fold) is left by the in-place patch to the reshape patch, which
// starts from the nodes the in-place patch compared: each step is patched, not rebuilt, and shows
// what a fresh canvas shows, with the rename beside the fold kept.
TEST_F(CanvasFoldBesideParents, ReloadsTheInPlacePatchLeavesAreReshapedFromItsCompare) {
  CanvasInputs in;
  in.document = sheetNamed("six_children");
  QList<MapNode>& nodes = in.document.nodes;
  // The last node with children: folding it moves the few nodes below it on its side.
  QString lastParent;
  for (const MapNode& node : nodes)
    if (node.parentId) lastParent = *node.parentId;
  const QString far = nodes[7].id;
  const QString hiddenByFold = nodes.last().id;
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->grab();
  const std::vector<std::pair<const char*, std::function<void()>>> table{
      {"a rename that widens the box", [&] { nodeOf(in.document, far)->text = QStringLiteral("Renamed to a wider title"); }},
      {"a fold with a far node renamed",
       [&] {
         nodeOf(in.document, lastParent)->collapsed = true;
         nodeOf(in.document, far)->text = QStringLiteral("Renamed once more, wider still");
       }},
      {"a rename of a node the fold hides", [&] { nodeOf(in.document, hiddenByFold)->text = QStringLiteral("Hidden, renamed"); }},
      {"the fold undone with a far node renamed back",
       [&] {
         nodeOf(in.document, lastParent)->collapsed = false;
         nodeOf(in.document, far)->text = QStringLiteral("Topic 7");
       }},
  };
  for (const auto& [name, change] : table) {
    change();
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    EXPECT_EQ(reloaded->rebuildCount(), rebuildsBefore) << name;
    expectSameAsFresh(*reloaded, in, name);
  }
}

// The ids of the nodes that differ between two versions of a document, came or went: what the
// provider names after patching them.
QSet<QString> writtenBetween(const MapDocument& before, const MapDocument& after) {
  QHash<QString, const MapNode*> earlier;
  for (const MapNode& node : before.nodes) earlier.insert(node.id, &node);
  QSet<QString> written;
  for (const MapNode& node : after.nodes) {
    const MapNode* was = earlier.take(node.id);
    if (!was || !(*was == node)) written.insert(node.id);
  }
  for (auto gone = earlier.cbegin(); gone != earlier.cend(); ++gone) written.insert(gone.key());
  return written;
}

class CanvasNamedReload : public CanvasReloadTest {};

// A reload that names the nodes written since the document before compares only those in full:
// random chains of added children, deleted branches, renames and moved points, each step and then
// each undo naming exactly what it wrote, show what a fresh canvas shows.
TEST_F(CanvasNamedReload, AReloadNamingItsWrittenNodesShowsWhatAFreshCanvasShows) {
  NodeMeasurer measurer(test::pinnedFont());
  std::mt19937 random(7);
  for (const char* name : {"six_children_placed", "six_children"}) {
    CanvasInputs in;
    in.document = sheetNamed(name);
    const bool placed = std::string_view(name).ends_with("_placed");
    auto reloaded = makeCanvas();
    apply(*reloaded, in);
    QList<MapDocument> history{in.document};
    for (int step = 0; step < 16; ++step) {
      MapDocument next = history.last();
      const QString target = pick(next, int(random() % 1000));
      switch (random() % 4) {
        case 0:
          next.nodes.insert(1 + qsizetype(random() % unsigned(next.nodes.size() - 1)),
                            fixtureNode(QStringLiteral("added%1").arg(step), target, QStringLiteral("Added %1").arg(step)));
          break;
        case 1: {
          const QSet<QString> branch = subtreeIds(target, next.nodes, next.nodes[0].id);
          next.nodes.removeIf([&](const MapNode& node) { return branch.contains(node.id); });
          break;
        }
        case 2: nodeOf(next, target)->text = QStringLiteral("Renamed at step %1, a little longer").arg(step); break;
        default:
          if (MapNode* node = nodeOf(next, target); node->hasPosition()) *node->positionY += 37.5;
          break;
      }
      if (placed) next = placeUnpositionedDocumentNodes(next, measurer);
      in.document = next;
      reloaded->setDocument(next, 0, writtenBetween(history.last(), next));
      expectSameAsFresh(*reloaded, in, std::string(name) + ", step " + std::to_string(step));
      history.append(next);
    }
    for (qsizetype i = history.size() - 2; i >= 0; --i) {
      in.document = history[i];
      reloaded->setDocument(history[i], 0, writtenBetween(history[i + 1], history[i]));
      expectSameAsFresh(*reloaded, in, std::string(name) + ", undo to " + std::to_string(i));
    }
  }
}

// Reloads naming what they wrote while folds hide nodes: a named node hidden by a fold is found
// by its slot as a shown one is, so renames of hidden nodes are shown when the fold opens.
TEST_F(CanvasNamedReload, RenamesOfNodesAFoldHidesAreShownOnceItOpens) {
  NodeMeasurer measurer(test::pinnedFont());
  for (const char* name : {"six_children_placed", "six_children"}) {
    CanvasInputs in;
    in.document = sheetNamed(name);
    QSet<QString> parents;
    for (const MapNode& node : in.document.nodes)
      if (node.parentId) parents.insert(*node.parentId);
    const QString folded = in.document.nodes[2].id;
    const QStringList below = subtreeIds(folded, in.document.nodes, in.document.nodes[0].id).values();
    const QString deep = in.document.nodes.last().id;
    const auto foldAll = [&](bool collapse) {
      for (MapNode& node : in.document.nodes)
        if (parents.contains(node.id) && node.id != in.document.nodes[0].id) node.collapsed = collapse;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> table{
        {"fold a branch", [&] { nodeOf(in.document, folded)->collapsed = true; }},
        {"rename the nodes it hides",
         [&] {
           for (const QString& id : below)
             if (id != folded) nodeOf(in.document, id)->text = QStringLiteral("Renamed while folded away, wider");
         }},
        {"open the branch", [&] { nodeOf(in.document, folded)->collapsed = false; }},
        {"collapse every branch", [&] { foldAll(true); }},
        {"rename a deep hidden node", [&] { nodeOf(in.document, deep)->text = QStringLiteral("Deep and renamed"); }},
        {"expand every branch", [&] { foldAll(false); }},
    };
    auto reloaded = makeCanvas();
    apply(*reloaded, in);
    for (const auto& [step, change] : table) {
      const MapDocument before = in.document;
      change();
      if (std::string_view(name).ends_with("_placed")) in.document = placeUnpositionedDocumentNodes(in.document, measurer);
      reloaded->setDocument(in.document, 0, writtenBetween(before, in.document));
      expectSameAsFresh(*reloaded, in, std::string(name) + ", " + step);
    }
  }
}


// Nodes removed here and there from a sheet of stored places: the shown nodes are renumbered in
// place, and every node left keeps its own view. The table of shown nodes by id is renumbered as
// a hash table; whether an entry there sits where renumbering it in a walk that erases the removed
// ones would meet it twice depends on the ids and the process's hash seed, so many id sets are
// tried.
TEST(CanvasReshapePatch, EveryNodeLeftAfterRemovalsHereAndThereShowsItsOwnView) {
  NodeMeasurer measurer(test::pinnedFont());
  const MapDocument flat = placeUnpositionedDocumentNodes(generatedSheet(120, 1'000'000), measurer);
  int patched = 0;
  constexpr int idSets = 40;
  for (int set = 0; set < idSets; ++set) {
    MapDocument sheet = flat;
    const QString prefix = QStringLiteral("set%1-").arg(set);
    for (MapNode& node : sheet.nodes) {
      node.id.prepend(prefix);
      if (node.parentId) node.parentId->prepend(prefix);
    }
    sheet.sheets[0].rootNodeId = sheet.nodes[0].id;
    auto canvas = makeCanvas();
    canvas->setDocument(sheet, 0);
    for (const MapNode& node : sheet.nodes) canvas->nodeView(node.id);
    const int rebuilds = canvas->rebuildCount();
    MapDocument removed = sheet;
    for (qsizetype i = removed.nodes.size() - 1; i > 0; --i)
      if (i % 5 == 2) removed.nodes.removeAt(i);
    canvas->setDocument(removed, 0);
    if (canvas->rebuildCount() == rebuilds) ++patched;
    for (const MapNode& node : removed.nodes) {
      const NodeView* view = canvas->nodeView(node.id);
      ASSERT_NE(view, nullptr) << node.id.toStdString();
      ASSERT_EQ(view->node().id, node.id);
    }
  }
  // Most removals keep the sheet's margin shift, so they are patched rather than rebuilt.
  EXPECT_GT(patched, idSets / 2);
}

// Nodes of another sheet among the shown sheet's in the document, one here and there and in long
// runs, before and after the edits of a sheet large enough for its compare to run in parts: a
// delete, an added child and their undos are patched and show the places and the frame of a
// fresh canvas.
TEST(CanvasReshapePatch, NodesOfAnotherSheetAmongTheShownOnesAreLeftOutOfItsCompare) {
  const MapDocument sheet = generatedSheet(12000, 3);
  MapDocument whole = sheet;
  whole.sheets.append(MapSheet{QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("Other"), QStringLiteral("t0"), 1});
  int others = 0;
  const auto otherNode = [&] {
    MapNode node = fixtureNode(QStringLiteral("t%1").arg(others),
                               others == 0 ? std::nullopt : std::optional(QStringLiteral("t0")),
                               QStringLiteral("Other %1").arg(others));
    node.sheetId = QStringLiteral("t");
    ++others;
    return node;
  };
  whole.nodes.clear();
  for (qsizetype i = 0; i < sheet.nodes.size(); ++i) {
    if (i % 7000 == 7) whole.nodes.append(otherNode());
    if (i == 9000)
      for (int k = 0; k < 3000; ++k) whole.nodes.append(otherNode());
    whole.nodes.append(sheet.nodes[i]);
  }
  for (int k = 0; k < 2500; ++k) whole.nodes.append(otherNode());
  MapDocument deleted = whole;
  deleted.nodes.removeIf([](const MapNode& node) { return node.id == QStringLiteral("n8000"); });
  MapDocument added = whole;
  for (qsizetype i = 0; i < added.nodes.size(); ++i)
    if (added.nodes[i].id == QStringLiteral("n1000")) {
      added.nodes.insert(i + 1, fixtureNode(QStringLiteral("added"), QStringLiteral("n1000"), QStringLiteral("Added")));
      break;
    }
  CanvasInputs in;
  in.document = whole;
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->grab();
  int patched = 0;
  for (const auto& [name, document] : {std::pair("delete", &deleted), std::pair("undo", &whole), std::pair("add", &added),
                                       std::pair("undo the add", &whole)}) {
    SCOPED_TRACE(name);
    in.document = *document;
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    if (reloaded->rebuildCount() == rebuildsBefore) ++patched;
    auto fresh = makeCanvas();
    apply(*fresh, in);
    ASSERT_EQ(reloaded->sheetLayout().positions, fresh->sheetLayout().positions);
    EXPECT_EQ(reloaded->edgeLayer().input().anchors->size(), fresh->edgeLayer().input().anchors->size());
    for (const QString& id : {QStringLiteral("n0"), QStringLiteral("n1000"), QStringLiteral("n11999"), QStringLiteral("added")})
      EXPECT_EQ(reloaded->nodeBox(id), fresh->nodeBox(id)) << id.toStdString();
    EXPECT_FALSE(reloaded->nodeBox(QStringLiteral("t5")));
    fresh->setViewTransform(reloaded->viewTransform());
    EXPECT_EQ(reloaded->grab().toImage(), fresh->grab().toImage());
  }
  EXPECT_GE(patched, 3);
}

// Deletes deep in a large unplaced tree and their undos, each moving thousands of nodes and most
// shifting the sheet into its margin one way or back, so that the patch writes its centres, boxes
// and index entries shard by shard over threads: after each step the places, the centres and boxes
// (bit for bit), the connectors and the relations are a fresh canvas's, a click on a moved node
// selects it, and the frame shows what the fresh canvas shows.
TEST(CanvasLargeReshape, DeletesAndUndosThatShiftTheSheetShowWhatAFreshCanvasShows) {
  CanvasInputs in;
  in.document = generatedSheet(20000, 3);
  const auto relationOf = [](int i, const char* source, const char* target) {
    MapRelation relation;
    relation.id = QStringLiteral("rel%1").arg(i);
    relation.mapId = QStringLiteral("m");
    relation.sheetId = QStringLiteral("s");
    relation.sourceId = QString::fromLatin1(source);
    relation.targetId = QString::fromLatin1(target);
    return relation;
  };
  // Between nodes the deletes move, and from one of them to a node they leave in place.
  in.document.relations = {relationOf(0, "n400", "n5000"), relationOf(1, "n3", "n2")};
  const MapDocument whole = in.document;
  auto reloaded = makeCanvas();
  apply(*reloaded, in);
  reloaded->setSelectedNodeId(QStringLiteral("n0"));
  reloaded->grab();
  const auto expectSameBits = [](const auto& map, const auto& other, const char* what) {
    ASSERT_EQ(map.size(), other.size()) << what;
    map.forEach([&](const QString& id, const auto& value) {
      const auto* theirs = other.find(id);
      ASSERT_TRUE(theirs) << what << " " << id.toStdString();
      ASSERT_EQ(std::memcmp(&value, theirs, sizeof(value)), 0) << what << " " << id.toStdString();
    });
  };
  int shiftedAndPatched = 0;
  const auto step = [&](const std::string& name, const MapDocument& document, const QStringList& clicked) {
    SCOPED_TRACE(name);
    in.document = document;
    const QPointF rootBefore = reloaded->sheetLayout().positions.value(QStringLiteral("n0"));
    const int rebuildsBefore = reloaded->rebuildCount();
    apply(*reloaded, in);
    if (reloaded->rebuildCount() == rebuildsBefore &&
        reloaded->sheetLayout().positions.value(QStringLiteral("n0")) != rootBefore)
      ++shiftedAndPatched;
    auto fresh = makeCanvas();
    apply(*fresh, in);
    fresh->setSelectedNodeId(reloaded->selectedNodeId());
    ASSERT_EQ(reloaded->sheetLayout().positions, fresh->sheetLayout().positions);
    const EdgePainterInput& a = reloaded->edgeLayer().input();
    const EdgePainterInput& b = fresh->edgeLayer().input();
    expectSameBits(*a.anchors, *b.anchors, "centre");
    expectSameBits(*a.nodeBoxes, *b.nodeBoxes, "box");
    EXPECT_EQ(a.relations, b.relations);
    for (int slot = 0; slot < int(in.document.nodes.size()); ++slot) {
      if (!in.document.nodes[slot].parentId) continue; // the root's has none
      const auto ends = reloaded->edgeLayer().connectorEnds(slot);
      const auto freshEnds = fresh->edgeLayer().connectorEnds(slot);
      ASSERT_EQ(std::memcmp(&ends, &freshEnds, sizeof(ends)), 0) << "connector " << slot;
    }
    const QTransform view = reloaded->viewTransform();
    fresh->setViewTransform(view);
    EXPECT_EQ(reloaded->grab().toImage(), fresh->grab().toImage());
    for (const QString& id : clicked) {
      ASSERT_TRUE(reloaded->nodeBox(id)) << id.toStdString();
      const QRectF box = *reloaded->nodeBox(id);
      reloaded->setViewTransform(QTransform::fromTranslate(reloaded->width() / 2.0 - box.center().x(),
                                                           reloaded->height() / 2.0 - box.center().y()));
      QTest::mouseClick(reloaded.get(), Qt::LeftButton, {}, reloaded->screenPointOf(box.center()).toPoint());
      EXPECT_EQ(reloaded->selectedNodeId(), std::optional(id)) << "a click on " << id.toStdString();
    }
    reloaded->setSelectedNodeId(QStringLiteral("n0"));
    reloaded->setViewTransform(view);
  };
  const auto without = [&](const char* id) {
    MapDocument document = whole;
    const QSet<QString> gone = subtreeIds(QString::fromLatin1(id), document.nodes, QStringLiteral("n0"));
    document.nodes.removeIf([&](const MapNode& node) { return gone.contains(node.id); });
    return document;
  };
  const QStringList moved{QStringLiteral("n400"), QStringLiteral("n5000"), QStringLiteral("n19999")};
  for (const char* id : {"n40", "n16", "n12"}) {
    step(std::string("delete ") + id, without(id), moved);
    step(std::string("undo the delete of ") + id, whole, moved);
  }
  // Most of these shift the sheet into its margin and are patched, not rebuilt.
  EXPECT_GE(shiftedAndPatched, 3);
}

// A sheet large enough that its connector layer is filed in parts (the anchors and boxes by
// shard, the connectors resolved in runs): each shown node's anchor is its laid-out place and its
// box the one around it, and the layer draws each connector from the parent's place to the node's
// and no other, once the sheet is shown and after every branch is collapsed and expanded again.
TEST(CanvasLargeLayer, FiledInPartsEachAnchorBoxAndConnectorIsTheLaidOutOne) {
  MapDocument document = generatedSheet(12'000, 6);
  auto canvas = makeCanvas();
  const auto expectLaidOut = [&](const char* step) {
    SCOPED_TRACE(step);
    const EdgePainter& layer = canvas->edgeLayer();
    const EdgePainterInput& input = layer.input();
    const QHash<QString, QPointF>& places = canvas->sheetLayout().positions;
    ASSERT_EQ(input.anchors->size(), places.size());
    ASSERT_EQ(input.nodeBoxes->size(), places.size());
    std::vector<int> connected;
    int wrong = 0;
    for (qsizetype slot = 0; slot < input.nodes->size(); ++slot) {
      const MapNode& node = input.nodes->at(slot);
      const auto place = places.constFind(node.id);
      if (place == places.cend()) {
        wrong += input.anchors->contains(node.id) ? 1 : 0;
        continue;
      }
      wrong += input.anchors->value(node.id) == *place && input.nodeBoxes->value(node.id) == canvas->nodeBox(node.id) ? 0 : 1;
      if (node.parentId && places.contains(*node.parentId)) connected.push_back(int(slot));
    }
    EXPECT_EQ(wrong, 0);
    const QRectF everywhere(-1e7, -1e7, 2e7, 2e7);
    ASSERT_EQ(layer.connectorsDrawn(everywhere, {everywhere}), connected);
    for (const int slot : connected) {
      const MapNode& node = input.nodes->at(slot);
      wrong += layer.connectorEnds(slot) == std::pair(places.value(*node.parentId), places.value(node.id)) ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0);
  };
  canvas->setDocument(document, 0);
  expectLaidOut("shown");
  const QSet<QString> parents = parentIds(document);
  for (const bool collapsed : {true, false}) {
    for (MapNode& node : document.nodes)
      if (parents.contains(node.id)) node.collapsed = collapsed;
    canvas->setDocument(document, 0);
    expectLaidOut(collapsed ? "every branch collapsed" : "every branch expanded again");
  }
}

TEST(CanvasLazyViews, OnlyTheNodesInViewAreBuiltAndTheRestAnswerFromTheLayout) {
  auto canvas = makeCanvas();
  const MapDocument map = generatedSheet(3000, 6);
  canvas->setDocument(map, 0);
  canvas->grab();
  EXPECT_LT(canvas->builtViewCount(), 300);
  // Fit, hit tests and chips read the layout: the far node's box is there without its view.
  const QString far = map.nodes.last().id;
  const int before = canvas->builtViewCount();
  const std::optional<QRectF> box = canvas->nodeBox(far);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(canvas->builtViewCount(), before);
  // Asking for the view builds it, at the box the layout gave it.
  EXPECT_EQ(canvas->nodeView(far)->rect(), *box);
  EXPECT_EQ(canvas->builtViewCount(), before + 1);
}

TEST(CanvasSheetMeasurer, ASheetShownAgainIsLaidOutWithoutMeasuringAfresh) {
  NodeMeasurer sheetMeasurer;
  const MapDocument map = generatedSheet(600, 6);
  {
    auto first = makeCanvas();
    first->setMeasurer(&sheetMeasurer);
    first->setDocument(map, 0);
  }
  const qsizetype measured = sheetMeasurer.freshMeasureCount();
  EXPECT_GT(measured, 0);
  auto again = makeCanvas();
  again->setMeasurer(&sheetMeasurer);
  again->setDocument(map, 0);
  EXPECT_EQ(sheetMeasurer.freshMeasureCount(), measured);
  // The same sizes as a canvas measuring on its own.
  auto own = makeCanvas();
  own->setDocument(map, 0);
  EXPECT_EQ(again->sheetLayout().positions, own->sheetLayout().positions);
  EXPECT_EQ(again->sheetLayout().extent, own->sheetLayout().extent);
}

// A sheet large enough that its shown nodes' known sizes are looked up on several threads, shown
// again after some of its nodes changed: every node has the box a canvas measuring on its own
// gives it, and only the changed nodes are measured afresh. On stored points, where the layout
// measures nothing, and placed beside their parents, where it measures every node first.
TEST(CanvasSheetMeasurer, ALargeSheetShownAgainAfterEditsHasTheBoxesOfAFreshCanvas) {
  NodeMeasurer placing;
  const MapDocument unplaced = generatedSheet(12'000, 6);
  for (const MapDocument& map : {placeUnpositionedDocumentNodes(unplaced, placing), unplaced}) {
    NodeMeasurer sheetMeasurer;
    {
      auto first = makeCanvas();
      first->setMeasurer(&sheetMeasurer);
      first->setDocument(map, 0);
    }
    MapDocument edited = map;
    int changed = 0;
    for (qsizetype i = 5; i < edited.nodes.size(); i += 97, ++changed)
      edited.nodes[i].text += QStringLiteral(" and more words to wrap");
    const qsizetype measured = sheetMeasurer.freshMeasureCount();
    auto again = makeCanvas();
    again->setMeasurer(&sheetMeasurer);
    again->setDocument(edited, 0);
    auto own = makeCanvas();
    own->setDocument(edited, 0);
    const bool placed = map.nodes.last().positionX.has_value();
    SCOPED_TRACE(placed);
    EXPECT_EQ(sheetMeasurer.freshMeasureCount(), measured + changed);
    EXPECT_EQ(again->sheetLayout().positions, own->sheetLayout().positions);
    for (const MapNode& node : edited.nodes) ASSERT_EQ(again->nodeBox(node.id), own->nodeBox(node.id)) << node.id.toStdString();
  }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// A canvas built again for a sheet shown before starts from the connector layer its sheet last
// painted, and still paints exactly what a canvas of its own paints: for the same sheet at the
// same view, for a sheet changed meanwhile, at another view and for another sheet.
TEST(CanvasKeptEdgeLayer, ACanvasBuiltAgainOnASheetPaintsWhatAFreshOneDoes) {
  const MapDocument flat = generatedSheet(3'000, 3'000);
  MapDocument moved = flat;
  moved.nodes[1'500].positionX = 400;
  moved.nodes[1'500].positionY = 120;
  moved.nodes[1'500].positionManual = true;
  const MapDocument other = generatedSheet(400, 6);
  KeptEdgeLayers kept;
  const auto paintOnce = [&kept](const MapDocument& document, const QString& sheet, bool pan) {
    auto canvas = makeCanvas();
    canvas->keepEdgeLayerIn(kept.of(document.id, sheet));
    const int patchedBefore = canvas->edgeLayerImage().patchedFrames();
    canvas->setDocument(document, 0);
    if (pan) canvas->setViewTransform(canvas->viewTransform() * QTransform::fromTranslate(37, -12));
    const QImage image = canvas->grab().toImage();
    auto own = makeCanvas();
    own->setDocument(document, 0);
    own->setViewTransform(canvas->viewTransform());
    EXPECT_EQ(image, own->grab().toImage());
    // Frames patched from the kept one, and the tiles the last such patch painted.
    return std::pair(canvas->edgeLayerImage().patchedFrames() - patchedBefore, canvas->edgeLayerImage().lastPatchedTiles());
  };
  const QString sheet = flat.sheets.first().id;
  EXPECT_EQ(paintOnce(flat, sheet, false).first, 0); // nothing kept yet
  EXPECT_EQ(paintOnce(flat, sheet, false), std::pair(1, 0)); // the kept frame as it was
  const auto [patched, tiles] = paintOnce(moved, sheet, false);
  EXPECT_EQ(patched, 1);
  EXPECT_GT(tiles, 0);
  EXPECT_EQ(paintOnce(moved, sheet, true).first, 0); // another view: painted afresh
  EXPECT_EQ(paintOnce(other, QStringLiteral("other"), false).first, 0);
}

} // namespace
} // namespace corvane
