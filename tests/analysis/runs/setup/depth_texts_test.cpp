/*
 * Checks the texts that explain an analysis depth under a lens, and the rule that maps a depth to
 * the deepest one the lens can serve. The built-in lenses cover the plain case, and two made-up
 * lenses with fewer levels cover depths that fall back to a shallower one. The plural and list
 * helpers that the expected sentences depend on are tested by themselves at the end.
 */
#include "analysis/runs/setup/depth_texts.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Depth = AnalysisDepth;

TEST(DepthTextsTest, EachDepthUnderEachLensSaysWhatItMaps) {
  struct Case {
    AnalysisLens lens;
    Depth depth;
    QString meaning;
  };
  // Each step deeper adds one kind to the list. The closing remark about the finest level appears
  // only where the lens has no further kind, which is at Deep for these four.
  const std::vector<Case> cases{
      {AnalysisLens::architecture, Depth::overview, "Overview: layers."},
      {AnalysisLens::architecture, Depth::standard, "Standard: layers and modules."},
      {AnalysisLens::architecture, Depth::deep, "Deep: layers, modules and units \u2014 the finest level of this lens."},
      {AnalysisLens::features, Depth::overview, "Overview: areas."},
      {AnalysisLens::features, Depth::standard, "Standard: areas and features."},
      {AnalysisLens::features, Depth::deep, "Deep: areas, features and behaviours \u2014 the finest level of this lens."},
      {AnalysisLens::datamodel, Depth::overview, "Overview: aggregates."},
      {AnalysisLens::datamodel, Depth::standard, "Standard: aggregates and entities."},
      {AnalysisLens::datamodel, Depth::deep, "Deep: aggregates, entities and fields \u2014 the finest level of this lens."},
      {AnalysisLens::techstack, Depth::overview, "Overview: categories."},
      {AnalysisLens::techstack, Depth::standard, "Standard: categories and technologies."},
      {AnalysisLens::techstack, Depth::deep, "Deep: categories, technologies and details \u2014 the finest level of this lens."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning.toStdString());
    EXPECT_EQ(depthMeaning(c.depth, c.lens), c.meaning);
    // Every lens of the table is deep enough for all three depths: none is shown as another.
    EXPECT_EQ(effectiveDepth(c.depth, c.lens), c.depth);
    EXPECT_FALSE(depthHasShallowerEquivalent(c.depth, c.lens));
    // No note is an empty optional, not an empty text.
    EXPECT_EQ(depthLimitNote(c.depth, c.lens), std::nullopt);
  }
  EXPECT_EQ(depthRowCaption(), "Depth");
}

TEST(DepthTextsTest, UnderALensThatEndsEarlyTheDeeperDepthIsTheShallowerOneWithANote) {
  // The first kind stands for the whole and is not named in the texts, so this lens has two levels
  // to show, aisles and racks. Deep would need a third and falls back to Standard.
  const LensInfo shallow{AnalysisLens::architecture, "Shop", {"shop", "aisle", "rack"}, "holds"};
  struct Case {
    Depth depth;
    Depth effective;
    QString meaning;
    // Present exactly when the effective depth differs from the chosen one, which lets the loop
    // derive the expected answer of depthHasShallowerEquivalent from it.
    std::optional<QString> note;
  };
  const std::vector<Case> cases{
      {Depth::overview, Depth::overview, "Overview: aisles.", std::nullopt},
      {Depth::standard, Depth::standard, "Standard: aisles and racks \u2014 the finest level of this lens.", std::nullopt},
      {Depth::deep, Depth::standard, "Deep: aisles and racks \u2014 the finest level of this lens.",
       "Deep goes no further than Standard here: the Shop lens ends at racks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(depthLabel(c.depth).toStdString());
    EXPECT_EQ(effectiveDepth(c.depth, shallow), c.effective);
    EXPECT_EQ(depthHasShallowerEquivalent(c.depth, shallow), c.note.has_value());
    // The meaning keeps the label of the chosen depth but lists the kinds of the effective one:
    // Deep still begins with "Deep:" and names only aisles and racks.
    EXPECT_EQ(depthMeaning(c.depth, shallow), c.meaning);
    EXPECT_EQ(depthLimitNote(c.depth, shallow), c.note);
  }
  // A lens that stops at its first level: every depth is the overview.
  const LensInfo flat{AnalysisLens::features, "Flat", {"list", "entry"}, "has"};
  EXPECT_EQ(effectiveDepth(Depth::deep, flat), Depth::overview);
  EXPECT_EQ(depthLimitNote(Depth::standard, flat), "Standard goes no further than Overview here: the Flat lens ends at entries.");
  EXPECT_EQ(depthMeaning(Depth::overview, flat), "Overview: entries \u2014 the finest level of this lens.");
}

TEST(DepthTextsTest, KindsArePluralisedAndListedWithAnd) {
  // Only the last letter counts: a closing y is replaced by ies whatever stands before it, and
  // other words get an s.
  const std::vector<std::pair<QString, QString>> plurals{
      {"layer", "layers"}, {"category", "categories"}, {"technology", "technologies"}, {"y", "ies"}, {"key", "keies"}};
  for (const auto& [kind, plural] : plurals) EXPECT_EQ(pluralKind(kind), plural) << kind.toStdString();

  // An empty list gives an empty text and a single entry stands alone; from two entries on, the
  // last is joined with "and", with no comma before it.
  const std::vector<std::pair<QStringList, QString>> lists{
      {{}, ""},
      {{"layers"}, "layers"},
      {{"layers", "modules"}, "layers and modules"},
      {{"layers", "modules", "units"}, "layers, modules and units"},
      {{"a", "b", "c", "d"}, "a, b, c and d"},
  };
  for (const auto& [texts, joined] : lists) EXPECT_EQ(joinWithAnd(texts), joined) << joined.toStdString();
}

} // namespace
} // namespace corvane
