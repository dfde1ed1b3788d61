/*
 * Compares the extend prompts and the outlines inside them, character for character, with stored
 * texts. One fixture supplies the map, a selected node and two paper blocks, and hands them out as
 * builder input with or without papers. Other tests check single phrases and the choice of wording
 * by model profile.
 */
#include "prompt_fixture.h"

#include "ai/map/prompts/extend_prompts.h"
#include "ai/map/prompts/extend_wording.h"
#include "ai/map/prompts/map_outline.h"
#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/tool_preamble.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::promptGolden;

// The expected texts in data/prompts were written from the prompt wordings by hand. To see where a
// prompt departs from one, compare the texts: gtest prints both around the first difference.
struct Fixture {
  MapDocument map = test::promptFixtureMap();
  // Refers into the map above, so the map must be declared first: members are initialised in
  // declaration order. Adding nodes to the map later could move the list's storage and leave this
  // reference dangling.
  const MapNode& waves = map.nodes[1];
  QString papersWithIdTwice = promptGolden(QStringLiteral("papers_names_id_twice.txt"));
  QString papersWithoutId = promptGolden(QStringLiteral("papers_names_no_id.txt"));

  NodeExtendPromptInput node(bool papers) const {
    // Without papers the input holds no value at all, which is not the same as an empty block.
    return {map, waves, map.nodes, papers ? std::optional(papersWithIdTwice) : std::nullopt};
  }
  // Uses the block that names no id, while node() uses the one with ids. Between them the two
  // prompts cover papers with and without an id list.
  MapExtendPromptInput whole(bool papers) const { return {map, papers ? std::optional(papersWithoutId) : std::nullopt}; }
};

TEST(ExtendPromptGolden, ContextPiecesMatchTheirTexts) {
  Fixture f;
  EXPECT_EQ(buildNodeContext(f.map.nodes, f.waves), promptGolden(QStringLiteral("node_context.txt")));
  EXPECT_EQ(buildMapOutline(f.map), promptGolden(QStringLiteral("map_outline.txt")));
  EXPECT_EQ(buildCompactOutline(f.map), promptGolden(QStringLiteral("compact_outline.txt")));
  EXPECT_EQ(capCompactOutline(f.map), promptGolden(QStringLiteral("compact_outline.txt"))) << "a short outline is sent whole";
}

TEST(ExtendPromptGolden, EveryWordingWithAndWithoutPapers) {
  Fixture f;
  const struct {
    const char* file;
    ExtendWording wording;
  } wordings[] = {
      {"plain", ExtendWording::plain},
      {"expert", ExtendWording::expert},
      {"expert_numbered", ExtendWording::expertNumberedTempIds},
      {"expert_explicit", ExtendWording::expertExplicitTempIds},
  };
  // Gives 4 wordings times 2 paper choices, each for a node and a map: 16 texts. File names are
  // joined from the parts, for example "node_" + "expert" + "_papers.txt".
  for (const auto& [file, wording] : wordings) {
    for (const bool papers : {false, true}) {
      const QString suffix = papers ? QStringLiteral("_papers.txt") : QStringLiteral("_no_papers.txt");
      // Names the wording and the paper choice in a failure, since the comparisons below share the
      // same two lines for all passes.
      SCOPED_TRACE(std::string(file) + (papers ? " with papers" : " without papers"));
      EXPECT_EQ(buildNodeExtendPrompt(wording, f.node(papers)), promptGolden(QStringLiteral("node_") + file + suffix));
      EXPECT_EQ(buildMapExtendPrompt(wording, f.whole(papers)), promptGolden(QStringLiteral("map_") + file + suffix));
    }
  }
}

TEST(ExtendPromptGolden, PapersShowOnlyWhenGiven) {
  Fixture f;
  const QString without = buildNodeExtendPrompt(f.node(false));
  EXPECT_FALSE(without.contains(QStringLiteral("(arXiv:ID)")));
  EXPECT_FALSE(without.contains(QStringLiteral("related papers")));
  const QString noIds = buildMapExtendPrompt(f.whole(true));
  EXPECT_TRUE(noIds.contains(QStringLiteral("Use at least one of the related papers above")));
  EXPECT_FALSE(noIds.contains(QStringLiteral("The only ids you may cite: "))) << "a block naming no id gives no id list";
  // The id list must close the prompt, and a version suffix such as "v2" stays part of the id.
  EXPECT_TRUE(buildNodeExtendPrompt(f.node(true)).endsWith(QStringLiteral(" The only ids you may cite: 2101.00001, 2101.00002v2.")))
      << "an id named twice is listed once";
}

TEST(ExtendPromptGolden, ToolPromptsWrapThePromptInThePreamble) {
  Fixture f;
  EXPECT_EQ(withArticleToolsForExtend(buildNodeExtendPrompt(f.node(false))),
            promptGolden(QStringLiteral("tools_for_extend_node_plain.txt")));
  EXPECT_EQ(withToolPreamble({QStringLiteral("Find the papers.")}), promptGolden(QStringLiteral("tool_preamble_research.txt")));
}

TEST(ExtendPromptGolden, TheDefaultProfileTakesThePlainWordings) {
  Fixture f;
  EXPECT_EQ(nodeExtendPromptFor(defaultModelProfile(), f.node(false)), promptGolden(QStringLiteral("node_plain_no_papers.txt")));
  EXPECT_EQ(mapExtendPromptFor(defaultModelProfile(), f.whole(false)), promptGolden(QStringLiteral("map_plain_no_papers.txt")));
  // A profile made up here, for which no wording has been chosen, so it exercises the fallback and
  // not a listed choice.
  static constexpr ModelFamilyProfile unlisted(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::agentOnly,
                                               ModelFamilyProfile::Extras::mediumEffort);
  EXPECT_EQ(extendWordingsFor(unlisted).node, ExtendWording::plain) << "a profile without a choice takes the plain wording";
  EXPECT_EQ(extendWordingsFor(unlisted).map, ExtendWording::plain);
}

TEST(ExtendPromptGolden, UserMessagesAreFixed) {
  // The full texts are spelled out here because the session tests compare only with the function's
  // own result and would not notice a changed word.
  EXPECT_EQ(nodeExtendUserMessage(),
            QStringLiteral("Expand this node with comprehensive knowledge. Add child nodes for key subtopics, provide a concise "
                           "factual definition as the node detail, and include a research note with key facts, context, and "
                           "relevant insights."));
  EXPECT_EQ(mapExtendUserMessage(),
            QStringLiteral("Expand this mind map with comprehensive knowledge. Add child nodes for key subtopics under relevant "
                           "parent nodes, provide concise factual definitions as node details, and include research notes with "
                           "key facts, context, and relevant insights."));
}

} // namespace
} // namespace corvane
