/*
 * Checks how edits are judged by the arXiv papers they cite, against the set of ids that are
 * known. One function splits the edits into kept and left out, one removes unknown citations from
 * the text and drops an edit that has nothing else, and one tells whether no edit cites a known
 * paper. Ids are compared without their version, and a link counts like a mention in the text
 * where it is tested.
 */
#include "ai/map/extend/cited_papers.h"
#include "ai/map/extend/edit_citations.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Builds an edit with text and, if given, a link, the two places where a paper can be named.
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
  // Both lists keep the order of the input: edits 0, 1 and 3 are kept, 2 and 4 left out.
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
  // With an empty set no citation can be known, so only the edit without one is kept.
  const CitedPaperSplit split = splitByCitedPapers({note("Cites 2101.00001."), note("Plain.")}, {});
  ASSERT_EQ(split.kept.size(), 1);
  EXPECT_EQ(split.kept[0].text, QStringLiteral("Plain."));
  EXPECT_EQ(split.leftOut.size(), 1);
}

TEST(EditCitationsTest, CitationsOfPapersNotGivenAreRemovedAndEditsLeftEmptyDropped) {
  const QSet<QString> given{QStringLiteral("2101.00001")};
  MapEdit rename;
  // An edit that had no text to begin with. It must not be mistaken for one whose text became
  // empty.
  rename.action = MapEditAction::deleteNode;
  rename.nodeId = QStringLiteral("n2");
  // Four edits give three: the second is nothing but an unknown citation, so no text remains and
  // it is dropped. The others keep their text and order.
  const MapEdits edits{note("Kept (arXiv:2101.00001)."), note("(arXiv:2302.12345)"), rename, note("Plain.")};
  const MapEdits cleaned = normalizeEditCitations(edits, given);
  ASSERT_EQ(cleaned.size(), 3);
  EXPECT_EQ(cleaned[0].text, QStringLiteral("Kept (arXiv:2101.00001)."));
  EXPECT_EQ(cleaned[0].nodeId, QStringLiteral("n1"));
  EXPECT_EQ(cleaned[1].action, MapEditAction::deleteNode);
  // The text stays unset and isn't turned into an empty string.
  EXPECT_FALSE(cleaned[1].text);
  EXPECT_EQ(cleaned[2].text, QStringLiteral("Plain."));
}

// A citation of some other paper counts as none, and a single edit citing a given paper is enough
// to make the answer false.
TEST(EditCitationsTest, OnlyACitationOfAGivenPaperCountsAsUsingThePapers) {
  const QSet<QString> given{QStringLiteral("2101.00001")};
  struct Case {
    const char* name;
    MapEdits edits;
    bool usesNone;
  };
  const Case cases[] = {
      {"no edits", {}, true},
      {"no citation", {note("Plain.")}, true},
      {"another paper", {note("See (arXiv:2302.12345).")}, true},
      {"a given paper", {note("Plain."), note("See (arXiv:2101.00001).")}, false},
      {"a given paper with a version", {note("See arXiv:2101.00001v3.")}, false},
      {"a given paper by link", {note("See.", QStringLiteral("https://arxiv.org/abs/2101.00001"))}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(usesNoGivenPaper(c.edits, given), c.usesNone) << c.name;
}

} // namespace
} // namespace corvane
