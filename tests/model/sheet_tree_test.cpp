#include "sheet_node.h"
#include "model/sheet_tree.h"

#include <gtest/gtest.h>

#include <QHash>

#include <list>
#include <random>

namespace corvane {
namespace {

using test::sheetNode;

// Every lookup of `got` against a tree of the same list built afresh.
void expectSameTree(const SheetTree& got, const QList<MapNode>& nodes, const QString& rootId,
                    const std::string& where) {
  const SheetTree fresh(nodes, rootId);
  ASSERT_EQ(got.rootIndex(), fresh.rootIndex()) << where;
  ASSERT_EQ(got.idsAreDistinct(), fresh.idsAreDistinct()) << where;
  for (int i = 0; i < nodes.size(); ++i) {
    ASSERT_EQ(got.indexOf(nodes[i].id), fresh.indexOf(nodes[i].id)) << where << " node " << i;
    ASSERT_EQ(got.parentIndex(i), fresh.parentIndex(i)) << where << " node " << i;
    if (nodes[i].parentId) {
      ASSERT_EQ(got.indexOf(*nodes[i].parentId), fresh.indexOf(*nodes[i].parentId)) << where;
    }
  }
  EXPECT_EQ(got.countNodesOnParentCycles(), fresh.countNodesOnParentCycles()) << where;
}

// Per node of `now`, the index in `before` of the node of its id, matched in order as the
// canvas matches a sheet with the one it shows (ids that repeat: the first one not yet taken).
std::vector<int> slotsOf(const QList<MapNode>& now, const QList<MapNode>& before) {
  std::vector<int> earlierSlots;
  int from = 0;
  for (const MapNode& node : now) {
    int found = -1;
    for (int k = from; k < before.size() && found < 0; ++k)
      if (before[k].id == node.id) found = k;
    earlierSlots.push_back(found);
    if (found >= 0) from = found + 1;
  }
  return earlierSlots;
}

// Per node of `now`, ascending, those added or not equal to the node `earlierSlots` matches them to.
std::vector<int> editedOf(const QList<MapNode>& now, const QList<MapNode>& before, const std::vector<int>& earlierSlots) {
  std::vector<int> edited;
  for (int i = 0; i < now.size(); ++i)
    if (earlierSlots[size_t(i)] < 0 || !(now[i] == before[earlierSlots[size_t(i)]])) edited.push_back(i);
  return edited;
}

// 600 random edits in a chain (added, removed and re-parented nodes, ids that come back, a root
// that goes and comes back), each tree taken over from the one before, with the edited nodes
// named or not, and checked against one built afresh. Returns how many were built afresh.
int takeOversOfARandomChain(bool namingTheEdited) {
  std::mt19937 random(18);
  // The lists the trees read, kept alive while a tree made from them is.
  std::list<QList<MapNode>> versions;
  QList<MapNode> nodes{sheetNode("root")};
  for (int i = 1; i < 40; ++i) nodes.append(sheetNode(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i / 3)));
  nodes[1].parentId = "root";
  nodes[2].parentId = "root";
  versions.push_back(nodes);
  std::optional<SheetTree> tree;
  tree.emplace(versions.back(), "root");
  int nextId = 100;
  int builtAfresh = 0;
  for (int step = 0; step < 600; ++step) {
    const std::string where = "step " + std::to_string(step);
    QList<MapNode> edited = versions.back();
    const auto pick = [&] { return qsizetype(random() % unsigned(edited.size())); };
    switch (random() % 8) {
      case 0:
      case 1: // an added node anywhere, below any node or none on the list
        edited.insert(edited.isEmpty() ? 0 : pick(),
                      sheetNode(QStringLiteral("n%1").arg(nextId++),
                                edited.isEmpty() ? QString("root") : edited[pick()].id));
        break;
      case 2: // a node gone, its children left naming it
        if (!edited.isEmpty()) edited.removeAt(pick());
        break;
      case 3: // a new parent, one that may run in a cycle or name no node
        if (!edited.isEmpty()) edited[pick()].parentId = random() % 4 == 0 ? QString("gone") : edited[pick()].id;
        break;
      case 4: // a node back under an id some children still name
        edited.insert(edited.isEmpty() ? 0 : pick(), sheetNode(QStringLiteral("n%1").arg(random() % 40), "root"));
        break;
      case 5: // the root gone or back
        if (!edited.isEmpty() && edited[0].id == "root")
          edited.removeAt(0);
        else
          edited.prepend(sheetNode("root"));
        break;
      case 6: // a parent id taken away
        if (!edited.isEmpty()) edited[pick()].parentId.reset();
        break;
      default: // a fold, which changes no lookup
        if (!edited.isEmpty()) edited[pick()].collapsed = !edited[pick()].collapsed;
        break;
    }
    versions.push_back(edited);
    const QList<MapNode>& before = *std::prev(versions.end(), 2);
    const std::vector<int> earlierSlots = slotsOf(versions.back(), before);
    const std::vector<int> editedNodes = editedOf(versions.back(), before, earlierSlots);
    if (!tree->idsAreDistinct()) ++builtAfresh;
    SheetTree next(versions.back(), "root", std::move(*tree), earlierSlots, namingTheEdited ? &editedNodes : nullptr);
    expectSameTree(next, versions.back(), "root", where);
    if (::testing::Test::HasFatalFailure()) return builtAfresh;
    tree.emplace(std::move(next));
    if (versions.size() > 2) versions.pop_front();
  }
  return builtAfresh;
}

TEST(SheetTree, TakenOverFromTheTreeBeforeEachEditEqualsOneBuiltAfresh) {
  const int builtAfresh = takeOversOfARandomChain(false);
  // The chain went through lists whose ids repeat and lists whose ids do not.
  EXPECT_GT(builtAfresh, 0);
  EXPECT_LT(builtAfresh, 600);
}

// Reading only the edited nodes: a parent gone, a parent id that named no node and now names an
// added one, and the nodes whose parent changed are all found as a tree built afresh finds them.
TEST(SheetTree, TakenOverReadingOnlyTheEditedNodesEqualsOneBuiltAfresh) {
  const int builtAfresh = takeOversOfARandomChain(true);
  EXPECT_LT(builtAfresh, 600);
}

TEST(SheetTree, SlotsThatNameOtherNodesGiveTheTreeBuiltAfresh) {
  const QList<MapNode> before{sheetNode("root"), sheetNode("a", "root"), sheetNode("b", "a"), sheetNode("c", "a")};
  const QList<MapNode> now{sheetNode("root"), sheetNode("c", "a"), sheetNode("a", "root"), sheetNode("d", "c")};
  struct Case {
    const char* name;
    std::vector<int> earlierSlots;
  };
  const std::vector<Case> cases{
      {"right", {0, 3, 1, -1}},
      {"a slot naming another id", {0, 1, 3, -1}},
      {"one slot twice", {0, 3, 3, -1}},
      {"a slot past the list", {0, 3, 9, -1}},
      {"too few slots", {0, 3, 1}},
      {"a kept node named as added", {0, -1, 1, -1}},
  };
  for (const Case& c : cases) {
    SheetTree earlier(before, "root");
    const SheetTree tree(now, "root", earlier, c.earlierSlots);
    expectSameTree(tree, now, "root", c.name);
    // The tree handed over by copy is left as it was.
    expectSameTree(earlier, before, "root", std::string(c.name) + ", the earlier tree");
  }
}

} // namespace
} // namespace corvane
