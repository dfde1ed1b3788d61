/*
 * Pins down how version strings are ordered and how an update feed is turned into a version, notes
 * and installer assets. Text is cleaned while parsing, so later comparisons and channel lookups
 * work on trimmed values without a prefix. Unusable entries are partly dropped and partly rejected
 * with FormatException, and the tests fix which is which.
 */
#include "app/log/errors.h"
#include "app/updates/update_feed.h"
#include "app/updates/versions.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

TEST(VersionsTest, CompareVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // A "-test.N" suffix sorts before its release and by number, so test.2 precedes test.10, while
  // "-beta" and "+12" are ignored. The prefix is not removed here: "v2.0.0" ranks below "1.9.9",
  // so versions must go through stripVersionPrefix first.
  const Case cases[] = {
      {"1.4.0", "1.4.0-test.3", 1},   {"1.4.0-test.2", "1.4.0-test.10", -1}, {"1.4.0-beta", "1.4.0", 0},
      {"no digits", "0.0.0", 0},      {"v2.0.0", "1.9.9", -1},              {"1.10.0", "1.9.9", 1},
      {"2.0.0", "2.0.1", -1},         {"1.4.0-test.3", "1.4.0-test.3", 0},  {"1.4.0-test.1", "1.4.0", -1},
      {"3.0.0+12", "3.0.0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
  EXPECT_EQ(stripVersionPrefix("  V1.2.3 "), "1.2.3");
  // Only one leading letter is removed.
  EXPECT_EQ(stripVersionPrefix("vv1"), "v1");
}

TEST(UpdateFeedTest, ParsesChannelsAndAssets) {
  const auto feed = parseUpdateFeed(Json::parse(R"({
    "version": " v1.5.0 ", "notes": " Faster. ",
    "assets": [{"name": "a.exe", "url": "files/a.exe", "sha256": "AB"}, {"name": " ", "url": "x"}, {"name": "b", "url": ""}],
    "channels": {" Snap ": "v1.6.0", "flathub": "", "aur": 3, "": "9.9.9"}
  })"));
  EXPECT_EQ(feed.version, "1.5.0");
  EXPECT_EQ(feed.notes, "Faster.");
  // The blank name and the empty url each drop their asset, leaving one of three.
  ASSERT_EQ(feed.assets.size(), 1);
  EXPECT_EQ(feed.assets[0], (UpdateAsset{"a.exe", "files/a.exe", "AB"}));
  // Channel keys are trimmed and lower-cased, so " Snap " answers for "snap". An empty, non-string
  // or absent entry falls back to the general version 1.5.0.
  EXPECT_EQ(feed.versionForChannel("snap"), "1.6.0");
  EXPECT_EQ(feed.versionForChannel("flathub"), "1.5.0");
  EXPECT_EQ(feed.versionForChannel("aur"), "1.5.0");
  EXPECT_EQ(feed.versionForChannel("cdn"), "1.5.0");
}

TEST(UpdateFeedTest, WronglyTypedFieldsAreErrors) {
  for (const char* text : {R"({"version": 2})", R"({"notes": []})", R"({"assets": {}})", R"({"assets": [1]})",
                           R"({"assets": [{"name": 5, "url": "u"}]})"}) {
    EXPECT_THROW(parseUpdateFeed(Json::parse(text)), FormatException) << text;
  }
  // Unlike the fields above, a wrongly typed channels value is tolerated, and version may be
  // absent.
  EXPECT_NO_THROW(parseUpdateFeed(Json::parse(R"({"channels": []})")));
}

TEST(UpdateFeedTest, FirstAcceptedNameInFeedOrderWins) {
  const QList<UpdateAsset> candidates{{"other.zip", "u0", ""}, {" setup.exe ", "u1", "s1"}, {"setup.exe", "u2", "s2"},
                                      {"fallback.exe", "u3", ""}};
  // Names are trimmed before matching, so " setup.exe " at u1 wins over the exact match that
  // follows at u2.
  EXPECT_EQ(chooseInstallerAsset(candidates, {"setup.exe", "fallback.exe"})->url, "u1");
  EXPECT_EQ(chooseInstallerAsset(candidates, {"missing", "fallback.exe"})->url, "u3");
  EXPECT_FALSE(chooseInstallerAsset(candidates, {}).has_value());
}

TEST(UpdateFeedTest, AManifestNestedDeeperThan256LevelsIsAFormatError) {
  // Excessive depth and truncated JSON must both surface as FormatException, so callers have one
  // error type to handle.
  EXPECT_THROW(parseFeedManifest(QByteArray(100000, '[') + QByteArray(100000, ']')), FormatException);
  EXPECT_THROW(parseFeedManifest("{\"version\": 1"), FormatException);
  EXPECT_EQ(parseFeedManifest(R"({"version":"1.2.0"})")["version"], "1.2.0");
}

} // namespace
} // namespace corvane
