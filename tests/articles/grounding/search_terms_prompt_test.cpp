/*
 * Checks both ends of asking a language model for search terms: the prompt built from a request,
 * and the parsing of the reply. The prompt tests compare whole strings, so a changed word, line
 * break or limit fails them. The parser tests feed replies with stray numbering, quotes and prose,
 * and expect a short list of terms, each with a flag that is false for a context term.
 */
#include "articles/grounding/search_terms_prompt.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SearchTermsPromptTest, ANodeWithItsPathAsksForNodeAndContextTerms) {
  // The path starts at the node and climbs to the root, so the prompt prints the rest in reverse:
  // "Science", then "Chemistry". The language code "en" becomes a name, while "xx", which has
  // none, is printed as it stands.
  const SearchTermsRequest request{{QStringLiteral("Graph networks"), QStringLiteral("Chemistry"), QStringLiteral("Science")},
                                   {QStringLiteral("en"), QStringLiteral("xx")}, std::nullopt, std::nullopt};
  EXPECT_EQ(buildSearchTermsPrompt(request),
            QStringLiteral("Turn a mind-map node into search terms for an index of scientific articles written in English or xx.\n"
                           "\n"
                           "Node: \"Graph networks\"\n"
                           "Context, from the root: \"Science\" > \"Chemistry\"\n"
                           "\n"
                           "Write at most 6 search terms, one per line, each one to three words, in English or xx only.\n"
                           "Translate every word that is not in English or xx. Keep only words that name the subject; leave out filler "
                           "such as \"tell me about\", \"overview\" or \"introduction\".\n"
                           "Start each line with \"node:\" for a term from the node itself, or \"context:\" for a term from its context.\n"
                           "Answer with the lines only."));
}

TEST(SearchTermsPromptTest, AQuestionIsCleanedCutAndAskedAboutWithTheOneBefore) {
  const QString longQuestion = QStringLiteral("  why\n\tthis ") + QString(600, u'q');
  // A path of one entry has no ancestors, so the prompt leaves out the whole context line. The
  // earlier question gets the same whitespace cleaning: its double space becomes one.
  const SearchTermsRequest request{{QStringLiteral("Root only")}, {QStringLiteral("de")}, longQuestion, QStringLiteral("what  is it?")};
  const QString prompt = buildSearchTermsPrompt(request);
  // Whitespace is collapsed before the cut. The cleaned question has 9 + 600 = 609 characters; the
  // first 500 stay, which is "why this " and 491 of the q's, and an ellipsis makes it 501.
  const QString cut = (QStringLiteral("why this ") + QString(600, u'q')).left(500) + QChar(0x2026);
  EXPECT_EQ(prompt,
            QStringLiteral("Turn a question about a mind-map node into search terms for an index of scientific articles written in German.\n"
                           "\n"
                           "Question: \"") +
                cut +
                QStringLiteral("\"\n"
                               "Asked before it: \"what is it?\"\n"
                               "Node: \"Root only\"\n"
                               "\n"
                               "Write at most 6 search terms, one per line, each one to three words, in German only.\n"
                               "Translate every word that is not in German. Keep only words that name the subject; leave out filler such as "
                               "\"tell me about\", \"overview\" or \"introduction\".\n"
                               "Start each line with \"question:\" for what the question asks about, \"node:\" for a term from the node "
                               "itself, or \"context:\" for a term from its context. Keep the node's subject among the terms.\n"
                               "Answer with the lines only."));
}

TEST(ParseSearchTermsTest, KeepsMarkedAndShortLinesAndDropsTheRest) {
  using Terms = QList<SearchTerm>;
  // List numbers, bullets, quotes and the final full stop are stripped from marked lines. The
  // unmarked question and the line ending in a colon give no term.
  EXPECT_EQ(parseSearchTerms(QStringLiteral("1. node: Graph neural networks\n- context: \"Chemistry\".\nWhat is this about?\nTransformers:")),
            (Terms{{true, QStringLiteral("Graph neural networks")}, {false, QStringLiteral("Chemistry")}}));
  // An unmarked line counts as a node term if it is short, and joined capitalised words are split
  // apart. The same six words are dropped without a marker but kept after "node:".
  EXPECT_EQ(parseSearchTerms(QStringLiteral("GraphNeuralNetworks\nGraph neural network models for molecules\n"
                                            "node: Graph neural network models for molecules")),
            (Terms{{true, QStringLiteral("Graph Neural Networks")}, {true, QStringLiteral("Graph neural network models for molecules")}}));
  // The think block goes first, or "hidden" would become a term. Markers match in capitals too,
  // "question:" sets the flag to true, and curly quotes, semicolons and backticks are trimmed.
  EXPECT_EQ(parseSearchTerms(QStringLiteral("<think>node: hidden</think>QUESTION: “Entropy”;\n* Wow!\n2) `spin glass`")),
            (Terms{{true, QStringLiteral("Entropy")}, {true, QStringLiteral("spin glass")}}));
  // Parsing stops at six terms, the same limit the prompt states, so the seventh line is lost.
  EXPECT_EQ(parseSearchTerms(QStringLiteral("a\nb\nc\nd\ne\nf\nseventh")),
            (Terms{{true, "a"}, {true, "b"}, {true, "c"}, {true, "d"}, {true, "e"}, {true, "f"}}));
  // A reply with nothing usable gives nullopt and not an empty list. A marker followed by empty
  // quotes counts as nothing.
  EXPECT_EQ(parseSearchTerms(QStringLiteral("\n  \nnode: \"\"\nWhy?")), std::nullopt);
}

} // namespace
} // namespace corvane
