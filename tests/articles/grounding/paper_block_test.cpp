/*
 * Pins the exact text that formatPaperBlock builds from a list of papers, in both of its layouts.
 * Two sample papers feed the exact-text tests, one with full details and one with almost none, so
 * each expected string shows how details are joined and how absent ones vanish. A last test covers
 * a paper with only a topic, and an empty list.
 */
#include "articles/grounding/paper_block.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The second paper has no year, categories, topic or abstract, so its entry must shrink to title
// and id, with no empty parentheses and no indented line below. Its id contains a slash, which has
// to come through unchanged.
const QList<PaperSummary> kPapers{
    {QStringLiteral("2409.12345"), QStringLiteral("Surface codes"), QStringLiteral("2024"), {QStringLiteral("quant-ph"), QStringLiteral("cs.IT")},
     QStringLiteral("Quantum error correction"), QStringLiteral("Codes on a torus."), nullptr},
    {QStringLiteral("hep-th/9901001"), QStringLiteral("Old strings"), std::nullopt, {}, std::nullopt, QString(), nullptr}};

TEST(PaperBlockTest, TheListFormat) {
  EXPECT_EQ(formatPaperBlock(kPapers, PaperBlockFormat::list),
            QStringLiteral("## Related papers (Paperwick)\n"
                           "Papers from arXiv found for this topic. Where one bears on what you write, use what its abstract reports (a "
                           "method, a finding, a result) and cite it right there as (arXiv:ID). Cite a paper for what it did or found, not "
                           "for the background its abstract opens with. Cite only these papers; leave out one that does not fit.\n"
                           "- \"Surface codes\" (2024, quant-ph cs.IT; topic: Quantum error correction) arXiv:2409.12345\n"
                           "  Codes on a torus.\n"
                           "- \"Old strings\" arXiv:hep-th/9901001\n"
                           "Each point you take from these papers ends with its (arXiv:ID)."));
}

TEST(PaperBlockTest, TheNumberedFormat) {
  // The ids are listed again in the closing sentence, in paper order and joined by a comma, so
  // adding a paper to kPapers changes that sentence as well as the entries.
  EXPECT_EQ(formatPaperBlock(kPapers, PaperBlockFormat::numbered),
            QStringLiteral("## Papers you may use (arXiv)\n"
                           "Below are papers found for this node. Some may not be about the question.\n"
                           "[1] arXiv:2409.12345 - \"Surface codes\" (2024, quant-ph cs.IT; topic: Quantum error correction)\n"
                           "    What it reports: Codes on a torus.\n"
                           "[2] arXiv:hep-th/9901001 - \"Old strings\"\n"
                           "How to use these papers:\n"
                           "1. Choose only the papers whose report is about the question. Ignore the rest.\n"
                           "2. For each paper you chose, write one sentence that says what that paper reports, and end that sentence with "
                           "its id, like (arXiv:2409.12345).\n"
                           "3. Write everything else from the node context, with no citation.\n"
                           "The only ids you may write after \"arXiv:\" are: 2409.12345, hep-th/9901001. Never cite a node id or anything else."));
}

TEST(PaperBlockTest, DetailsWithOnlyATopicAndNumberedWithoutPapersFallsBackToTheList) {
  const PaperSummary topicOnly{QStringLiteral("1"), QStringLiteral("T"), std::nullopt, {}, QStringLiteral("Graphs"), QString(), nullptr};
  // With no year or categories, the parentheses open straight with "topic:", without a leading
  // semicolon.
  EXPECT_TRUE(formatPaperBlock({topicOnly}, PaperBlockFormat::list).contains(QStringLiteral("- \"T\" (topic: Graphs) arXiv:1")));
  // An empty list leaves no ids to number or allow, so both layouts must give the same text. The
  // test compares the two results and does not pin the wording.
  EXPECT_EQ(formatPaperBlock({}, PaperBlockFormat::numbered), formatPaperBlock({}, PaperBlockFormat::list));
}

} // namespace
} // namespace corvane
