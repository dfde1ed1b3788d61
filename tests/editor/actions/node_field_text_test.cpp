/*
 * Checks how edited text for a node's tags and attributes turns back into lists, with the old
 * values as a guide. A tag may hold a comma and a value may hold a line break, so the text alone
 * is ambiguous and the parsers also take the old list. Rows that build their text with
 * tagsEditorText or attributesEditorText check the round trip from list to text and back. The last
 * test covers the write, which takes reserved entries from the freshly read node.
 */
#include "editor/actions/node_field_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(NodeFieldTextTest, TagTextsParseAgainstTheOldTags) {
  struct Case {
    const char* name;
    QString text;
    QStringList oldTags;
    QStringList expected;
  };
  // For "p, q, p, q" with one old tag "p, q", the first half matches that tag and uses it up, so
  // the rest is cut at its comma into "p" and "q".
  const std::vector<Case> cases = {
      {"pieces are trimmed, empty ones and repeats dropped", "a, b,, a\nc", {}, {"a", "b", "c"}},
      {"an old tag holding a comma stays whole", tagsEditorText({"x", "p, q"}), {"x", "p, q"}, {"x", "p, q"}},
      {"an old tag is kept untrimmed", "p,q , z", {" p,q "}, {" p,q ", "z"}},
      {"an old tag holding a line break stays whole", "a\nb, c", {"a\nb"}, {"a\nb", "c"}},
      {"an edited comma tag is cut", "p, r", {"p, q"}, {"p", "r"}},
      {"the longest old tag is tried first", "a, b, c", {"a, b", "a, b, c"}, {"a, b, c"}},
      {"an old tag is used once", "p, q, p, q", {"p, q"}, {"p, q", "p", "q"}},
      {"comparison is case-sensitive", "A, a", {}, {"A", "a"}},
      {"blank text gives no tags", " , \n ", {"x"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTagsText(c.text, c.oldTags), c.expected) << c.name;
}

TEST(NodeFieldTextTest, AttributeTextsParseAgainstTheOldAttributes) {
  struct Case {
    const char* name;
    QString text;
    NodeAttributeList oldVisible;
    NodeAttributeList expected;
  };
  const NodeAttributeList multiLine = {{"note", "first\nsecond"}, {"k", "v"}};
  const std::vector<Case> cases = {
      {"key: value, a keyless line, a key alone, blanks and a second colon",
       "size: 3\n: value\nflag\n   \ncolour: red: blue",
       {},
       {{"size", "3"}, {"flag", ""}, {"colour", "red: blue"}}},
      {"an unchanged multi-line value is kept whole", attributesEditorText(multiLine), multiLine, multiLine},
      {"an edited multi-line value falls apart into lines",
       "note: first\nsecond!\nk: v",
       multiLine,
       {{"note", "first"}, {"second!", ""}, {"k", "v"}}},
      {"an unchanged entry keeps its untrimmed value", "pad", {{"pad", "  "}}, {{"pad", "  "}}},
      {"equal keys are not merged", "a: 1\na: 2", {}, {{"a", "1"}, {"a", "2"}}},
      {"order follows the text", "b: 2\na: 1", {{"a", "1"}, {"b", "2"}}, {{"b", "2"}, {"a", "1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseAttributesText(c.text, c.oldVisible), c.expected) << c.name;
}

TEST(NodeFieldTextTest, TheEditorTextShowsVisibleEntriesAndTheWriteKeepsTheReservedOnes) {
  EXPECT_EQ(attributesEditorText({{"size", "3"}, {"flag", " "}, {"note", "a\nb"}}), "size: 3\nflag\nnote: a\nb");

  const NodeAttributeList menuTime = {{"size", "3"}, {"cvx.analysisKey", "k1"}};
  // Meanwhile the analysis wrote another reserved value: the fresh node's
  // reserved ones win.
  const NodeAttributeList fresh = {{"size", "3"}, {"cvx.analysisKey", "k2"}, {"cvx.analysisRole", "module"}};
  // Only size is taken from the text. Both typed cvx lines are dropped, the second despite its
  // leading space and capitals, and k2 replaces the older k1.
  const NodeAttributeList written = editedAttributes("size: 4\ncvx.analysisKey: typed\n CVX.other: x", menuTime, fresh);
  const NodeAttributeList expected = {{"size", "4"}, {"cvx.analysisKey", "k2"}, {"cvx.analysisRole", "module"}};
  EXPECT_EQ(written, expected);
}

} // namespace
} // namespace corvane
