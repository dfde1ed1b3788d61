/*
 * Checks how findResultsOnCanvas fits a search state to the nodes that are laid out. It gives one
 * state to show and, if results were dropped, a second one to write back; the two can differ in
 * their selection. The marked matches and the current node follow from the shown state.
 */
#include "editor/screen/find_results_on_canvas.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(FindResultsOnCanvas, KeepsOnlyLaidOutResultsAndWritesBackADroppedSelectionAsNone) {
  // "b" and "e" are absent, so these are the results that get dropped. With "c" selected in a, b,
  // c, losing "b" moves the index from 2 to 1. With "b" itself selected, the shown state falls
  // back to index 0 while the written one has no selection.
  const QSet<QString> laidOut = {"a", "c", "d"};
  const struct {
    const char* name;
    QStringList results;
    std::optional<int> selected;
    QStringList kept;
    std::optional<int> shownIndex;
    std::optional<int> writtenIndex; // meaningful only when results were dropped
    bool writesBack;
  } cases[] = {
      {"all laid out", {"a", "c"}, 1, {"a", "c"}, 1, 1, false},
      {"selection follows its node", {"a", "b", "c"}, 2, {"a", "c"}, 1, 1, true},
      {"selected node dropped", {"a", "b", "c"}, 1, {"a", "c"}, 0, std::nullopt, true},
      {"no selection stays none", {"b", "c"}, std::nullopt, {"c"}, std::nullopt, std::nullopt, true},
      {"nothing left", {"b", "e"}, 0, {}, std::nullopt, std::nullopt, true},
      {"no results", {}, std::nullopt, {}, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    FindInMapState state{.query = "q", .results = c.results, .selectedIndex = c.selected, .message = "kept"};
    const FindResultsOnCanvas out = findResultsOnCanvas(state, [&](const QString& id) { return laidOut.contains(id); });
    EXPECT_EQ(out.shown.results, c.kept) << c.name;
    EXPECT_EQ(out.shown.selectedIndex, c.shownIndex) << c.name;
    EXPECT_EQ(out.shown.message, QStringLiteral("kept")) << c.name;
    // This must stop the test on a mismatch, since the optional is dereferenced below.
    ASSERT_EQ(out.writtenBack.has_value(), c.writesBack) << c.name;
    if (c.writesBack) {
      EXPECT_EQ(out.writtenBack->results, c.kept) << c.name;
      EXPECT_EQ(out.writtenBack->selectedIndex, c.writtenIndex) << c.name;
    }
    // Matches are marked only while a result is selected.
    const QSet<QString> marks =
        out.shown.selectedIndex ? QSet<QString>(c.kept.cbegin(), c.kept.cend()) : QSet<QString>();
    EXPECT_EQ(out.matches, marks) << c.name;
    EXPECT_EQ(out.current, out.shown.selectedResult()) << c.name;
  }
}

} // namespace
} // namespace corvane
