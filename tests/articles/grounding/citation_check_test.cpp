/*
 * Checks how arXiv citations in a model's answer are held to a set of allowed papers.
 * normalizeArxivCitations removes citations of other papers and tidies the text around them,
 * citesNoneOf asks whether an allowed id is left after that cleaning, and citationRetryMessages
 * builds one more request when an answer talks about research without such an id. With an empty
 * set, the last two have nothing to demand and decline.
 */
#include "articles/grounding/citation_check.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// One id in the newer numeric form and one in the older archive/number form. Both are held without
// a version, and a cited "2409.12345v3" still counts as allowed.
const AllowedPaperIds allowed{QStringLiteral("2409.12345"), QStringLiteral("hep-th/9901001")};

// One input and its expected output. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct Rewrite {
  const char* name;
  const char* text;
  const char* expected;
};

// Carries no state; it exists to pass a Rewrite to the test body.
class NormalizeArxivCitationsTest : public testing::TestWithParam<Rewrite> {};

TEST_P(NormalizeArxivCitationsTest, RemovesOnlyCitationsOfPapersOutsideTheSet) {
  EXPECT_EQ(normalizeArxivCitations(QString::fromUtf8(GetParam().text), allowed), QString::fromUtf8(GetParam().expected));
}

// Cases are grouped by the form of citation. A removal takes the space before it along: "as shown
// (arXiv:1706.03762)." becomes "as shown.". A group is rewritten only if a part of it goes: " ;"
// survives between two allowed ids, while kept parts of a reduced group are joined by ", ". A bare
// number without marks, brackets or a link is no citation and stays. Trailing white space is
// trimmed only when something was removed, so an untouched text comes back exactly as it was.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, NormalizeArxivCitationsTest,
    testing::Values(
        // 1. Groups in parentheses.
        Rewrite{"GroupKeepsTheAllowedPart", "as shown (arXiv:2409.12345; arXiv:1706.03762).", "as shown (arXiv:2409.12345)."},
        Rewrite{"GroupOfAllowedStaysAsWritten", "as shown (arXiv:2409.12345 ;arxiv: hep-th/9901001).",
                "as shown (arXiv:2409.12345 ;arxiv: hep-th/9901001)."},
        Rewrite{"GroupOfNoneGoesWithItsSpace", "as shown (arXiv:1706.03762).", "as shown."},
        Rewrite{"GroupKeptPartsJoinWithComma", "x (arXiv:1706.03762, arXiv:2409.12345v3; ARXIV:hep-th/9901001)",
                "x (arXiv:2409.12345v3, ARXIV:hep-th/9901001)"},
        // 2. Loose citations, also inside a group with other words.
        Rewrite{"LooseInsideWords", "(see arXiv:1706.03762)", "(see)"},
        Rewrite{"LooseVersionOfAllowedStays", "Shown in arXiv:2409.12345v3 and arXiv: 1706.03762v1.", "Shown in arXiv:2409.12345v3 and."},
        // 3. Bracketed ids in any pairing of openers and closers.
        Rewrite{"BracketedVersionOfAllowedStays", "Method [2409.12345v2] works.", "Method [2409.12345v2] works."},
        Rewrite{"BracketedMixedPairs", "A ([1706.03762]) b [1706.03762) c (cs/0101001].", "A b c."},
        Rewrite{"BracketedIsCaseSensitive", "A [HEP-TH/0101001] stays.", "A [HEP-TH/0101001] stays."},
        // 4. Markdown links keep their text when the paper is not allowed.
        Rewrite{"MarkdownLinkOutsideKeepsText", "See [Attention](https://arxiv.org/abs/1706.03762v5#sec) now.", "See Attention now."},
        Rewrite{"MarkdownLinkWwwPdf", "See [the PDF](http://www.arxiv.org/pdf/1706.03762).", "See the PDF."},
        Rewrite{"MarkdownLinkAllowedStaysWhole", "See [ours](https://arxiv.org/abs/2409.12345).", "See [ours](https://arxiv.org/abs/2409.12345)."},
        Rewrite{"MarkdownLinkElsewhereStays", "See [x](https://example.org/abs/1706.03762).", "See [x](https://example.org/abs/1706.03762)."},
        // 5. Bare links.
        Rewrite{"BareLinkWithPdf", "Read https://arxiv.org/pdf/1706.03762v2.pdf today", "Read today"},
        Rewrite{"BareLinkAllowed", "Read https://www.arxiv.org/abs/hep-th/9901001 today", "Read https://www.arxiv.org/abs/hep-th/9901001 today"},
        // 6. Emphasised ids.
        Rewrite{"EmphasisedByAsterisks", "Known **1706.03762** result", "Known result"},
        Rewrite{"EmphasisedMixedMarks", "Known `1706.03762** and `1706.03762v1` result", "Known and result"},
        Rewrite{"UnmarkedIdStays", "Known 1706.03762 result", "Known 1706.03762 result"},
        // 7. Spelled-out ids.
        Rewrite{"SpelledOutIdIs", "Its arXiv id is 1706.03762.", "Its."},
        Rewrite{"SpelledOutNumberColon", "Its ARXIV Number: 1706.03762, and", "Its, and"},
        Rewrite{"SpelledOutAllowed", "Its arXiv id is 2409.12345.", "Its arXiv id is 2409.12345."},
        // The text as a whole.
        Rewrite{"UnchangedKeepsTrailingSpace", "Nothing cited here.  \n", "Nothing cited here.  \n"},
        Rewrite{"ChangedLosesTrailingSpace", "Done (arXiv:1706.03762) \n", "Done"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CitesNoneOfTest, NeedsAnAllowedIdLeftAfterCleaning) {
  const AllowedPaperIds one{QStringLiteral("2409.12345")};
  // With no allowed papers there is nothing the answer could have cited, so both calls give false,
  // even for a foreign citation.
  EXPECT_FALSE(citesNoneOf(QStringLiteral("no citation at all"), {}));
  EXPECT_FALSE(citesNoneOf(QStringLiteral("cites (arXiv:1706.03762)"), {}));
  // A versioned citation counts, and so does the bare id in running text on the next line, though
  // it is not in a citation form.
  EXPECT_FALSE(citesNoneOf(QStringLiteral("as found (arXiv:2409.12345v2)"), one));
  EXPECT_FALSE(citesNoneOf(QStringLiteral("mentions 2409.12345 in passing"), one));
  // The foreign citation is removed first, which leaves this text no better than the one without a
  // citation below.
  EXPECT_TRUE(citesNoneOf(QStringLiteral("as found (arXiv:1706.03762)"), one));
  EXPECT_TRUE(citesNoneOf(QStringLiteral("no citation at all"), one));
}

TEST(CitationRetryMessagesTest, AsksOnceMoreOnlyForResearchTalkWithoutAnAllowedId) {
  const AllowedPaperIds one{QStringLiteral("2409.12345")};
  const QList<ChatMessage> request{ChatMessage::system(QStringLiteral("sys")), ChatMessage::user(QStringLiteral("q"))};

  // Three separate reasons not to ask again: no word about research, an allowed id already cited,
  // and no allowed papers to cite.
  EXPECT_FALSE(citationRetryMessages(request, QStringLiteral("Here is a summary."), one));
  EXPECT_FALSE(citationRetryMessages(request, QStringLiteral("Recent studies show it (arXiv:2409.12345)."), one));
  EXPECT_FALSE(citationRetryMessages(request, QStringLiteral("Recent studies show it."), {}));

  // The original request stays in front, followed by the rejected answer as the assistant's turn
  // and the instruction as the user's, so the model sees what it is asked to redo.
  const auto retry = citationRetryMessages(request, QStringLiteral("Recent studies show it."), one);
  ASSERT_TRUE(retry);
  // The size is asserted because at() below must not be given an index outside the list.
  ASSERT_EQ(retry->size(), 4);
  EXPECT_EQ(retry->at(0).text, QStringLiteral("sys"));
  EXPECT_EQ(retry->at(1).text, QStringLiteral("q"));
  EXPECT_EQ(retry->at(2).role, MessageRole::assistant);
  EXPECT_EQ(retry->at(2).text, QStringLiteral("Recent studies show it."));
  EXPECT_EQ(retry->at(3).role, MessageRole::user);
  EXPECT_EQ(retry->at(3).text, QStringLiteral("Your answer cites none of the related papers you were given. Answer again, saying what "
                                              "one or two of those papers found and ending each with its (arXiv:ID)."));
  // Each entry is enough by itself to count as research talk, whatever its case: "PAPERS" works
  // like "papers".
  for (const char* word : {"arXiv", "Smith et al. found", "the paper", "PAPERS", "research", "a study", "findings"}) {
    EXPECT_TRUE(citationRetryMessages(request, QString::fromUtf8(word), one)) << word;
  }
  // "researcher", "studying" and "paperwork" merely begin like the trigger words, which are
  // matched as whole words.
  EXPECT_FALSE(citationRetryMessages(request, QStringLiteral("researcher studying paperwork"), one));
}

} // namespace
} // namespace corvane
