/*
 * Nodes built in memory with "cvx.analysis…" attributes go through the functions that turn those
 * attributes into marks, a key, evidence paths and stale ids. The expected titles and details are
 * the exact wording shown to the user, so a change of text there has to be made here as well.
 */
#include "canvas_fixture.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/analysis_live_state.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The key comes first and `extra` follows it, so a test names just the attributes it is about. The
// node has the id "n" and sits on the fixture's sheet "s", which the grouping test relies on.
MapNode analysed(NodeAttributeList extra) {
  MapNode node = test::fixtureNode("n", QStringLiteral("r"), "N");
  node.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("pkg/a")}};
  node.attributes.append(extra);
  return node;
}

// A stale attribute without a key gives no mark, and a key that is present but empty counts as no
// key.
TEST(AnalysisMarks, ComeOnlyFromAnalysedNodes) {
  MapNode plain = test::fixtureNode("n", QStringLiteral("r"), "N");
  plain.attributes = {{QStringLiteral("cvx.analysisStale"), QStringLiteral("1")}};
  EXPECT_TRUE(analysisMarksOf(plain, true).isEmpty());
  EXPECT_FALSE(analysisKeyOf(plain));
  plain.attributes.append({QStringLiteral("cvx.analysisKey"), QString()});
  EXPECT_FALSE(analysisKeyOf(plain));
  EXPECT_EQ(analysisKeyOf(analysed({})), QString("pkg/a"));
}

// The attributes are listed in the reverse of the expected order, so the order of the marks has to
// come from the function and not from the node.
TEST(AnalysisMarks, StaleOnlyWhenAskedThenIncompleteThenTruncated) {
  const MapNode node = analysed({{QStringLiteral("cvx.analysisTruncated"), QStringLiteral("1")},
                                 {QStringLiteral("cvx.analysisIncomplete"), QStringLiteral("budget")},
                                 {QStringLiteral("cvx.analysisStale"), QStringLiteral("2026-01-01")}});
  const auto all = analysisMarksOf(node, true);
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].kind, AnalysisMarkKind::stale);
  EXPECT_EQ(all[0].title, "No longer found in the project");
  EXPECT_EQ(
      all[1].detail,
      "The analysis could not finish here: the request ran out of turns. What is beneath this node may be missing.");
  // A count of 1 takes the singular, "1 more child" and "it was left out"; the counts below check
  // the plural.
  EXPECT_EQ(all[2].detail, "The analysis found 1 more child here than one node may hold; it was left out.");
  EXPECT_EQ(all[2].attributeKey, "cvx.analysisTruncated");
  // Not asking for stale marks drops that one alone; incomplete and truncated stay.
  EXPECT_EQ(analysisMarksOf(node, false).size(), 2);
}

TEST(AnalysisMarks, ReasonsAndCounts) {
  const QList<std::pair<QString, QString>> reasons{{"undecided", "the model did not decide what is beneath it"},
                                                   {"rejected", "the model’s answer was refused"},
                                                   {"unsupportedModel", "the model did not use the tools"},
                                                   {"timeout", "the request took too long"},
                                                   {"unavailable", "the project could not be read"},
                                                   {"whatever", "a request failed"}};
  // The last value is no known reason and falls back to the general "a request failed", so an
  // unfamiliar value still yields a mark.
  for (const auto& [value, reason] : reasons) {
    const auto marks = analysisMarksOf(analysed({{QStringLiteral("cvx.analysisIncomplete"), value}}), true);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_TRUE(marks[0].detail.contains(reason)) << value.toStdString();
  }
  // An empty value, "0" and "x" give no usable number: the mark stays and its text leaves the
  // number out, while "7" is quoted.
  const QList<std::pair<QString, QString>> counts{
      {"", "found more children here"},
      {"0", "found more children here"},
      {"x", "found more children here than one node may hold; they were"},
      {"7", "found 7 more children here than one node may hold; they were"}};
  for (const auto& [value, text] : counts) {
    const auto marks = analysisMarksOf(analysed({{QStringLiteral("cvx.analysisTruncated"), value}}), true);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_TRUE(marks[0].detail.contains(text)) << value.toStdString();
  }
}

// Blank entries and repeats are dropped and the first occurrence keeps its place, so four entries
// become two. Text that is not JSON gives an empty list, as does a missing attribute.
TEST(AnalysisMarks, EvidenceIsAJsonListOfPaths) {
  EXPECT_EQ(evidenceOf(analysed({{QStringLiteral("cvx.analysisEvidence"),
                                  QStringLiteral("[\"src/a.cpp\", \" \", \"src/b.h\", \"src/a.cpp\"]")}})),
            (QStringList{"src/a.cpp", "src/b.h"}));
  EXPECT_TRUE(evidenceOf(analysed({{QStringLiteral("cvx.analysisEvidence"), QStringLiteral("not json")}})).isEmpty());
  EXPECT_TRUE(evidenceOf(analysed({})).isEmpty());
}

TEST(AnalysisMarks, StaleIdsAreGroupedBySheet) {
  MapNode a = analysed({{QStringLiteral("cvx.analysisStale"), QStringLiteral("1")}});
  MapNode b = a;
  b.id = "b";
  b.sheetId = "other";
  // Analysed but not stale, so its id must be missing from the set of sheet "s".
  MapNode c = analysed({});
  c.id = "c";
  const auto stale = staleNodeIdsBySheet({a, b, c});
  EXPECT_EQ(stale.value("s"), QSet<QString>{"n"});
  EXPECT_EQ(stale.value("other"), QSet<QString>{"b"});
  // A default status is not busy even when asked about empty ids, and the last flag turns off a
  // status that otherwise matches.
  EXPECT_FALSE(AnalysisRunStatus{}.isBusyOn("", ""));
  EXPECT_TRUE((AnalysisRunStatus{"m", "s", true, false}).isBusyOn("m", "s"));
  EXPECT_FALSE((AnalysisRunStatus{"m", "s", true, true}).isBusyOn("m", "s"));
}

} // namespace
} // namespace corvane
