/*
 * Checks two rules of FindInMapState: copyWith changes just the fields named in its argument, and
 * selectedResult gives an id only when the index points into the results.
 */
#include "editor/screen/find_in_map_state.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FindInMapState, CopyWithTellsALeftOutFieldFromOneSetToNone) {
  const FindInMapState full{
      .query = "q", .results = {"a", "b"}, .selectedIndex = 1, .searching = true, .message = "m", .error = "e"};
  // The optional fields are left out here and must survive. Below they are named with std::nullopt
  // and must become empty, so the argument has to tell "not given" from "given as none".
  const FindInMapState kept = full.copyWith({.searching = false});
  EXPECT_EQ(kept.selectedIndex, 1);
  EXPECT_EQ(kept.message, QStringLiteral("m"));
  EXPECT_EQ(kept.error, QStringLiteral("e"));
  EXPECT_FALSE(kept.searching);

  const FindInMapState cleared =
      full.copyWith({.selectedIndex = std::nullopt, .message = std::nullopt, .error = std::nullopt});
  EXPECT_FALSE(cleared.selectedIndex);
  EXPECT_FALSE(cleared.message);
  EXPECT_FALSE(cleared.error);
  EXPECT_EQ(cleared.results, full.results);

  const FindInMapState set = full.copyWith({.selectedIndex = 0, .message = QStringLiteral("n")});
  EXPECT_EQ(set.selectedResult(), QStringLiteral("a"));
  EXPECT_EQ(set.message, QStringLiteral("n"));
}

TEST(FindInMapState, SelectedResultIsNoneOutsideTheResults) {
  // With two results the valid indexes are 0 and 1, so -1 and 2 lie just outside at either end.
  // The label 99 marks the case without an index.
  for (const std::optional<int> index : {std::optional<int>(), std::optional<int>(-1), std::optional<int>(2)}) {
    const FindInMapState state{.query = "q", .results = {"a", "b"}, .selectedIndex = index};
    EXPECT_FALSE(state.selectedResult()) << index.value_or(99);
  }
}

} // namespace
} // namespace corvane
