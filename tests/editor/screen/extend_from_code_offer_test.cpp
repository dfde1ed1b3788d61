/*
 * Checks how extendFromCodeOffer judges a registry, a map id and a node, and whether the offer
 * comes out hidden, busy or ready. Each table row gets a new registry whose callbacks answer with
 * the row's values and note their arguments, so the test sees both the offer and what was asked to
 * reach it.
 */
#include "editor/screen/extend_from_code_offer.h"
#include "view/canvas/analysis_marks.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// An empty optional is a missing piece: no analysis attribute on the node, no folder for the map,
// or no job that holds the model.
struct OfferCase {
  const char* name;
  bool opener;
  std::optional<QString> analysisKey;
  std::optional<QString> folder;
  std::optional<AiJobBlocker> blocker;
  ExtendFromCodeOffer expected;
};

TEST(ExtendFromCodeOffer, EachMissingPieceHidesItAndABusyModelDisablesIt) {
  const AiJobBlocker busy{
      "Extend with AI is using the model. Wait for it to "
      "finish to extend from code."};
  // The last row has both a blocker and a missing key and expects hidden: a missing piece wins
  // over a busy model.
  const OfferCase cases[] = {
      {"nothing registered", false, "src/a", "/work/project", std::nullopt, ExtendFromCodeOffer::hidden()},
      {"node without analysis key", true, std::nullopt, "/work/project", std::nullopt, ExtendFromCodeOffer::hidden()},
      {"empty analysis key", true, "", "/work/project", std::nullopt, ExtendFromCodeOffer::hidden()},
      {"map without project folder", true, "src/a", std::nullopt, std::nullopt, ExtendFromCodeOffer::hidden()},
      {"blank project folder", true, "src/a", "  ", std::nullopt, ExtendFromCodeOffer::hidden()},
      {"model busy", true, "src/a", "/work/project", busy, ExtendFromCodeOffer::busy(busy.text)},
      {"model free", true, "src/a", "/work/project", std::nullopt, ExtendFromCodeOffer::ready()},
      {"busy but no key", true, std::nullopt, "/work/project", busy, ExtendFromCodeOffer::hidden()},
  };
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExtendFromCodeRegistry registry;
    // Without an opener the setter is not called at all, so the first row, which has a key and a
    // folder, is hidden for this reason alone.
    if (c.opener)
      registry.setOpener(
          [](QWidget*, const MapDocument&, const MapNode&, const QString&) -> QCoro::Task<> { co_return; });
    QStringList askedMaps;
    registry.setProjectFolderLookup([&](const QString& mapId) {
      askedMaps.append(mapId);
      return c.folder;
    });
    std::optional<std::pair<AiActivityKind, QString>> asked;
    registry.setBusyNotice([&](AiActivityKind kind, const QString& description) {
      asked = std::pair{kind, description};
      return c.blocker;
    });
    MapNode node;
    node.id = "n1";
    if (c.analysisKey) node.attributes = {{analysis_attribute::key, *c.analysisKey}};

    EXPECT_EQ(extendFromCodeOffer(registry, "map-7", node), c.expected);
    // Hidden rows leave open which callbacks ran. For a shown offer the folder must have been
    // looked up exactly once, with this map's id.
    if (c.expected.kind != ExtendFromCodeOffer::Kind::hidden) {
      EXPECT_EQ(askedMaps, QStringList{"map-7"});
      ASSERT_TRUE(asked);
      EXPECT_EQ(asked->first, AiActivityKind::analysis);
      EXPECT_EQ(asked->second, "extend from code");
    }
  }
}

TEST(ExtendFromCodeOffer, AnEmptyRegistryOffersNothing) {
  MapNode node;
  node.attributes = {{analysis_attribute::key, "src/a"}};
  EXPECT_EQ(extendFromCodeOffer(ExtendFromCodeRegistry{}, "map-7", node), ExtendFromCodeOffer::hidden());
}

} // namespace
} // namespace corvane
