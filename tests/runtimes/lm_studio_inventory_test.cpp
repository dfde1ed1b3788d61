/*
 * Checks the parsing of the model list and the name lookups over it, with no server involved. A
 * JSON body becomes a list of entries or nullopt; names are compared by one of two rules, a direct
 * match or an equal loaded key, and the lookups read the entry they find.
 */
#include "runtimes/lm_studio_inventory.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

TEST(LmStudioInventory, ReadsOnlyAListOfObjects) {
  const auto entries = readLmStudioInventory(
      R"({"data":[{"id":"qwen/qwen3-8b","state":"loaded","loaded_context_length":8192,"max_context_length":32768},{"id":"b","state":1},{}]})");
  ASSERT_TRUE(entries);
  // A state of the wrong type becomes nullopt and an empty object a blank entry; neither spoils
  // the list, while a non-object element does.
  EXPECT_EQ(*entries, (QList<LmStudioModelEntry>{{"qwen/qwen3-8b", "loaded", 8192, 32768}, {"b", std::nullopt, {}, {}}, {}}));
  for (const char* body : {R"({"data":[{"id":"a"},3]})", R"({"data":{}})", R"({"models":[]})", "[]", "{not json", ""})
    EXPECT_EQ(readLmStudioInventory(body), std::nullopt) << body;
  // Deep nesting that never closes must also end in nullopt.
  EXPECT_EQ(readLmStudioInventory(QByteArray(300, '[')), std::nullopt);
}

TEST(LmStudioInventory, NameRules) {
  struct Case {
    const char* id;
    const char* model;
    bool matches;
    bool sameLoadedKey;
  };
  // The loaded key treats a colon as a hyphen, the direct match does not: qwen3:8b and qwen3-8b
  // share a key but do not match. Two empty names share a key too, yet do not match.
  const QList<Case> cases = {
      {"lmstudio-community/Qwen2.5-7B-Instruct", "qwen2.5-7b-instruct", true, true},
      {"Qwen/Qwen3-8B", "qwen/qwen3-8b", true, true},
      {"a/qwen3-8b", "b/QWEN3-8B", true, true},
      {"qwen3:8b", "qwen3-8b", false, true},
      {"org/qwen3-8b", "qwen3:8b", false, true},
      {"qwen3-8b", "qwen3-8b-instruct", false, false},
      {"", "", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lmStudioNamesMatch(c.id, c.model), c.matches) << c.id << " / " << c.model;
    EXPECT_EQ(lmStudioLoadedKey(c.id) == lmStudioLoadedKey(c.model), c.sameLoadedKey) << c.id << " / " << c.model;
  }
}

TEST(LmStudioInventory, LookupsOverTheList) {
  const QList<LmStudioModelEntry> inventory = {
      {"org/qwen3-8b", "not-loaded", std::nullopt, 40960},
      {"other/qwen3-8b", "loaded", 4096, 40960},
      {"gemma-3", std::nullopt, std::nullopt, std::nullopt},
      {"phi-4", "loaded", 16384, std::nullopt},
  };
  // The org entry has the same key but is not loaded, so the search goes on to the next one.
  EXPECT_EQ(loadedNameIn(inventory, "qwen3:8b"), "other/qwen3-8b");
  EXPECT_EQ(loadedNameIn(inventory, "lmstudio/Gemma-3"), "gemma-3");
  EXPECT_EQ(loadedNameIn(inventory, "missing"), std::nullopt);
  EXPECT_EQ(loadedNameIn(inventory, ""), std::nullopt);
  EXPECT_EQ(residentIdsIn(inventory), (QStringList{"other/qwen3-8b", "phi-4"}));
  // The first match wins, and a window counts as loaded only while its model is.
  EXPECT_EQ(modelFactsIn(inventory, "qwen3-8b"), (LmStudioModelFacts{std::nullopt, 40960}));
  EXPECT_EQ(modelFactsIn(inventory, "PHI-4"), (LmStudioModelFacts{16384, std::nullopt}));
  EXPECT_EQ(modelFactsIn(inventory, "none"), LmStudioModelFacts{});
}

} // namespace
} // namespace corvane::runtimes
