/*
 * Builds small node trees by hand, runs the stale pass over them and compares the marks it would
 * set, keep, withhold or remove. A Sheet holds the nodes and the keys this run met; pass() turns
 * the nodes into an analysed tree and hands both to computeStalePass, so a test finishes changing
 * `nodes` and `touched` before it calls pass(). The result is a plan and the sheet itself stays as
 * it was, which lets one sheet be passed twice.
 */
#include "analysis/engine/run/stale_plan.h"

#include "merge_nodes.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QString kThisRun = QStringLiteral("run-2");
const QString kMark = QStringLiteral("2027-01-01T00:00:00.000Z");

// The defaults describe a node of an earlier run, since run-1 differs from kThisRun. A nullopt
// leaves the attribute out altogether instead of storing an empty one.
NodeAttributeList analysed(const QString& key, std::optional<QString> runId = QStringLiteral("run-1"),
                           std::optional<QString> stale = std::nullopt) {
  NodeAttributeList attributes{{analysis_attribute::key, key}};
  if (runId) attributes.append({analysis_attribute::runId, *runId});
  if (stale) attributes.append({analysis_attribute::stale, *stale});
  return attributes;
}

// A sheet whose root has two earlier modules: "app" (asked again in this run) with `gone`
// children it no longer gave, the first of them holding `below` nodes of its own, and "lib"
// (found again) holding `others` nodes.
struct Sheet {
  // The root has to stay first, because a test below reaches it as nodes[0].
  QList<MapNode> nodes{sheetNode("r", std::nullopt, "Root", analysed("root")),
                       sheetNode("app", "r", "App", analysed("app")), sheetNode("lib", "r", "Lib", analysed("lib"))};
  QSet<QString> touched{"root", "app", "lib"};

  // A `below` above 0 needs a `gone` of at least 1, because those nodes hang under g0. The gone
  // nodes and those below them stay out of `touched`; the others go in, as nodes this run found
  // again.
  Sheet(int gone, int below, int others) {
    for (int i = 0; i < gone; ++i) nodes << sheetNode(QString("g%1").arg(i), "app", "Gone", analysed(QString("app.g%1").arg(i)));
    for (int i = 0; i < below; ++i)
      nodes << sheetNode(QString("b%1").arg(i), "g0", "Below", analysed(QString("app.g0.b%1").arg(i)));
    for (int i = 0; i < others; ++i) {
      const QString key = QString("lib.o%1").arg(i);
      nodes << sheetNode(QString("o%1").arg(i), "lib", "Other", analysed(key));
      touched << key;
    }
  }
  // The literal set names the parents this run asked for children. It is separate from `touched`,
  // because a node can be found again without being asked itself.
  StalePassResult pass(bool complete = true) const {
    const AnalysedTree tree = buildAnalysedTree(nodes, lensInfo(AnalysisLens::architecture), "r", "s");
    return computeStalePass(complete, touched, {"root", "app", "lib"}, kMark, kThisRun, tree);
  }
};

QStringList goneIds(int count) {
  QStringList ids;
  for (int i = 0; i < count; ++i) ids << QString("g%1").arg(i);
  return ids;
}

TEST(StalePlanTest, TheGuardWithholdsMarksOverHalfOfTheEarlierNodes) {
  struct Case {
    const char* name;
    int gone, below, others;  // earlier nodes: 2 modules + gone + below + others
    bool marked;
  };
  // In the first row 2 + 4 + 3 + 11 makes 20 earlier nodes, of which 4 + 3 = 7 are lost, less than
  // half; with 1 other node the total is 10 and 7 is too many. 6 of 12 is exactly half and passes,
  // 6 of 10 does not. The last row loses 5 of 7, well over half, and is still marked because the
  // number is so small.
  const Case cases[] = {
      {"7 of 20 (descendants counted) are marked", 4, 3, 11, true},
      {"7 of 10 are withheld", 4, 3, 1, false},
      {"6 of 12 are marked: not more than half", 6, 0, 4, true},
      {"6 of 10 are withheld", 6, 0, 2, false},
      {"5 are always marked", 5, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StalePassResult result = Sheet(c.gone, c.below, c.others).pass();
    EXPECT_TRUE(result.stillStale.isEmpty());
    if (c.marked) {
      // The nodes below g0 count towards the guard but get no mark of their own: the list holds
      // just the g nodes.
      EXPECT_EQ(result.marked, goneIds(c.gone));
      EXPECT_TRUE(result.withheld.isEmpty());
      EXPECT_EQ(result.skipped, std::nullopt);
      ASSERT_EQ(result.changes.size(), c.gone);
      EXPECT_EQ(result.changes.front().second, (ReservedAttributeChanges{{analysis_attribute::stale, kMark}}));
    } else {
      EXPECT_TRUE(result.marked.isEmpty());
      EXPECT_EQ(result.withheld, goneIds(c.gone));
      EXPECT_EQ(result.skipped, StaleSkip::tooMany);
      EXPECT_TRUE(result.empty());
    }
  }
}

TEST(StalePlanTest, OnlyEarlierNodesUnderAParentAskedAgainAreCandidates) {
  Sheet sheet(0, 0, 0);
  // Of these six nodes, the first five each escape a new mark for a reason of their own, so a rule
  // dropped from the pass shows up as an extra id in `marked`.
  sheet.nodes << sheetNode("mine", "app", "Mine", analysed("app.mine", kThisRun))            // this run's own
              << sheetNode("norun", "app", "No run", analysed("app.norun", std::nullopt))    // no run id
              << sheetNode("deep", "lib", "Under lib", analysed("lib.deep"))                 // lib was found again
              << sheetNode("x", "deep", "Under deep", analysed("lib.deep.x"))                // deep was not asked
              << sheetNode("old", "app", "Marked before", analysed("app.old", "run-0", "2026-01-01T00:00:00.000Z"))
              << sheetNode("gone", "app", "Gone", analysed("app.gone"));
  // This key spares deep itself; x is spared because its parent deep is not among the asked keys.
  sheet.touched << "lib.deep";
  const StalePassResult result = sheet.pass();
  EXPECT_EQ(result.marked, QStringList({"gone"}));
  EXPECT_EQ(result.stillStale, QStringList({"old"}));
  EXPECT_TRUE(result.unmarked.isEmpty());
  // The old mark keeps its value: only the new one is written.
  EXPECT_EQ(result.changes, (ReservedAttributesByReference{{"gone", {{analysis_attribute::stale, kMark}}}}));
}

TEST(StalePlanTest, NodesFoundAgainLoseTheirMarkAndAnIncompleteRunOnlyUnmarks) {
  Sheet sheet(2, 0, 0);
  sheet.nodes << sheetNode("back", "app", "Back", analysed("app.back", "run-1", "2026-01-01T00:00:00.000Z"));
  sheet.nodes[0].attributes.append({analysis_attribute::stale, "2026"});  // even the root loses a mark
  sheet.touched << "app.back";
  // A nullopt value removes the attribute. The order, back before r, is compared too and is not
  // the order of the nodes in the sheet.
  const ReservedAttributesByReference unmarks{{"back", {{analysis_attribute::stale, std::nullopt}}},
                                              {"r", {{analysis_attribute::stale, std::nullopt}}}};

  // A run that did not finish may simply not have reached a node, so absence proves nothing and no
  // mark is set; having found a node again is enough to take its mark off.
  const StalePassResult incomplete = sheet.pass(false);
  EXPECT_EQ(incomplete.skipped, StaleSkip::runIncomplete);
  EXPECT_TRUE(incomplete.marked.isEmpty());
  EXPECT_TRUE(incomplete.withheld.isEmpty());
  EXPECT_TRUE(incomplete.stillStale.isEmpty());
  EXPECT_EQ(incomplete.unmarked, (QList<std::pair<QString, QString>>{{"app.back", "back"}, {"root", "r"}}));
  EXPECT_EQ(incomplete.changes, unmarks);

  const StalePassResult complete = sheet.pass(true);
  EXPECT_EQ(complete.marked, QStringList({"g0", "g1"}));
  // Two new marks, for g0 and g1, plus the two removals, for back and r.
  EXPECT_EQ(complete.changes.size(), 4);
}

} // namespace
} // namespace corvane::test
