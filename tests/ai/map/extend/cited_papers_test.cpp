#include "ai/map/extend/cited_papers.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapEdit note(const QString& text, std::optional<QString> url = std::nullopt) {
  MapEdit edit;
  edit.action = MapEditAction::appendNote;
  edit.nodeId = QStringLiteral("n1");
  edit.text = text;
  edit.url = std::move(url);
  return edit;
}

TEST(CitedPapersTest, EditsNamingAnUnreturnedPaperAreLeftOutInOrder) {
  const QSet<QString> returned{QStringLiteral("2101.00001"), QStringLiteral("hep-th/9901001")};
  const MapEdits edits{
      note("No paper here."),                                            // kept: names none
      note("Found this (arXiv:2101.00001v2)."),                          // kept: version suffix ignored
      note("Both 2101.00001 and 2302.12345 say so."),                    // left out: one is unknown
      note("Old result (arXiv:hep-th/9901001)."),                        // kept: old-style id
      note("See the link.", QStringLiteral("https://arxiv.org/abs/2302.12345")),  // left out: the link names it
  };
  const CitedPaperSplit split = splitByCitedPapers(edits, returned);
  ASSERT_EQ(split.kept.size(), 3);
  EXPECT_EQ(split.kept[0].text, edits[0].text);
  EXPECT_EQ(split.kept[1].text, edits[1].text);
  EXPECT_EQ(split.kept[2].text, edits[3].text);
  ASSERT_EQ(split.leftOut.size(), 2);
  EXPECT_EQ(split.leftOut[0].text, edits[2].text);
  EXPECT_EQ(split.leftOut[1].text, edits[4].text);
}

TEST(CitedPapersTest, NoReturnedPapersLeavesOutEveryCitingEdit) {
  const CitedPaperSplit split = splitByCitedPapers({note("Cites 2101.00001."), note("Plain.")}, {});
  ASSERT_EQ(split.kept.size(), 1);
  EXPECT_EQ(split.kept[0].text, QStringLiteral("Plain."));
  EXPECT_EQ(split.leftOut.size(), 1);
}

} // namespace
} // namespace corvane
