/*
 * Runs rankTextMatches over one fixed sheet of nodes and compares the ids it returns with the
 * expected order. Each id names the kind of match its node gives for "garden", so a wrong order
 * can be read straight from the failure.
 */
#include "articles/search/text_match_search.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A null detail or note leaves that field as MapNode made it, so a node can be matched by its
// title alone.
MapNode node(const char* id, const char* text, const char* detail = nullptr, const char* note = nullptr) {
  MapNode made;
  made.id = QLatin1String(id);
  made.text = QString::fromUtf8(text);
  if (detail) made.detailHtml = QString::fromUtf8(detail);
  if (note) made.noteHtml = QString::fromUtf8(note);
  return made;
}

// The weakest match stands first and the exact title near the end, so an answer left in sheet
// order fails. "gard en" checks that a word split by a space is no match.
const QList<MapNode> sheet = {
    node("note", "Shopping", nullptr, "<p>Buy <b>garden</b> gloves</p>"),
    node("inside", "Kitchengarden tour"),
    node("detail", "Weekend", "<p>Plant the Garden&amp;beds</p>"),
    node("word", "My garden plan"),
    node("prefix", "Gardening  tools"),
    node("exact", "  GARDEN "),
    node("none", "Kitchen", "<p>gard en</p>"),
};

TEST(TextMatchSearch, RanksTitleMatchesBeforeDetailsAndNotesKeepingSheetOrderWithinARank) {
  const struct {
    const char* query;
    QStringList expected;
  } cases[] = {
      {"garden", {"exact", "prefix", "word", "inside", "detail", "note"}},
      {"  Garden\t", {"exact", "prefix", "word", "inside", "detail", "note"}},
      {"gardening tools", {"prefix"}}, // runs of white space in the title count as one space
      {"garden&beds", {"detail"}},     // entities of the details read as their characters
      {"<b>", {}},                     // tags are not text
      {"   ", {}},
      {"zebra", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rankTextMatches(QString::fromUtf8(c.query), sheet), c.expected) << c.query;
}

} // namespace
} // namespace corvane
