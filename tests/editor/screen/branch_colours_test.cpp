/*
 * Checks branchColours, which maps node ids to colours. Children of the root take the usable
 * colours in list order, starting over when these run out, and hand their colour down to their
 * descendants. The root, floating nodes with their children, and nodes not reachable from the root
 * get no entry. The inputs are flat lists linked only by parent ids.
 */
#include "editor/screen/branch_colours.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapNode node(const QString& id, std::optional<QString> parent, NodeType type = NodeType::normal) {
  MapNode made;
  made.id = id;
  made.parentId = std::move(parent);
  made.nodeType = type;
  return made;
}

// r has the main branches a, b and c (in that order); a1 hangs under a, a2 under a1, b1 under b; f is a floating node
// under r and f1 its child; x is parentless.
QList<MapNode> sheet() {
  // The order mixes the levels on purpose of the check: c is fifth in the list but the third main
  // branch, so it must take the third colour in turn.
  return {node("r", std::nullopt),
          node("a", "r"),
          node("b", "r"),
          node("a1", "a"),
          node("c", "r"),
          node("b1", "b"),
          node("f", "r", NodeType::floating),
          node("f1", "f"),
          node("a2", "a1"),
          node("x", std::nullopt)};
}

QHash<QString, QString> names(const QHash<QString, QColor>& colours) {
  QHash<QString, QString> result;
  // QColor gives its name in lower case as #rrggbb, so it is raised to match the upper-case texts
  // expected.
  for (auto it = colours.cbegin(); it != colours.cend(); ++it) result.insert(it.key(), it->name().toUpper());
  return result;
}

TEST(BranchColoursTest, MainBranchesTakeTheValidColoursInTurnAndPassThemToTheirSubtrees) {
  struct Case {
    const char* name;
    QStringList colours;
    QHash<QString, QString> expected;
  };
  const QString red = "#D32F2F", blue = "#1976D2";
  const Case cases[] = {
      {"two colours cycle over three branches",
       {red, blue},
       {{"a", red}, {"a1", red}, {"a2", red}, {"b", blue}, {"b1", blue}, {"c", red}}},
      {"invalid texts are skipped, a colour without # counts",
       {"not a colour", "1976d2", "#12", ""},
       {{"a", blue}, {"a1", blue}, {"a2", blue}, {"b", blue}, {"b1", blue}, {"c", blue}}},
      {"no valid colour gives nothing", {"#GGGGGG", "red"}, {}},
      {"an empty list gives nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The maps are compared whole, so an entry for r, f, f1 or x would fail the case as surely as
    // a wrong colour.
    EXPECT_EQ(names(branchColours(sheet(), c.colours, "r")), c.expected);
  }
}

TEST(BranchColoursTest, ThePaletteHasTwelveColoursInItsOrderAndColoursEveryBranch) {
  ASSERT_EQ(branchPalette().size(), 12);
  EXPECT_EQ(branchPalette().first(), "#D32F2F");
  EXPECT_EQ(branchPalette().last(), "#512DA8");
  QList<MapNode> wide{node("r", std::nullopt)};
  // One more branch than there are colours: n11 takes the twelfth, and n12 wraps round to the
  // first.
  for (int i = 0; i < 13; ++i) wide.append(node(QStringLiteral("n%1").arg(i), "r"));
  const auto colours = names(branchColours(wide, branchPalette(), "r"));
  EXPECT_EQ(colours.value("n0"), "#D32F2F");
  EXPECT_EQ(colours.value("n11"), "#512DA8");
  EXPECT_EQ(colours.value("n12"), "#D32F2F"); // the thirteenth starts over
  EXPECT_FALSE(colours.contains("r"));
}

TEST(BranchColoursTest, AParentLoopInTheDataEnds) {
  // The id a is listed twice, under r and under d, which makes a loop from a to d and back that
  // can be reached from the root. b and c are each other's parent and never lead to r, so they
  // stay without a colour.
  const QList<MapNode> looped{node("r", std::nullopt), node("a", "r"), node("b", "c"),
                              node("c", "b"),          node("d", "a"), node("a", "d")};
  const auto colours = branchColours(looped, {"#D32F2F"}, "r");
  EXPECT_TRUE(colours.contains("a"));
  EXPECT_TRUE(colours.contains("d"));
  EXPECT_FALSE(colours.contains("b"));
}

} // namespace
} // namespace corvane
