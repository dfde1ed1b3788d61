/*
 * Checks how findBarView merges the state of one search with the embedding progress into what the
 * find bar shows. The tables pair states with progress values and cover the status text, then the
 * status row with its buttons and bar, and last the counter and the step buttons. The two inputs
 * can disagree, because the progress may belong to a search started elsewhere, and many rows
 * settle which of them counts.
 */
#include "editor/screen/find_bar_view.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

EmbeddingProgress progressIn(EmbeddingTaskPhase phase, int done, int total, const char* message) {
  EmbeddingProgress progress;
  progress.phase = phase;
  progress.done = done;
  progress.total = total;
  // A null message leaves the field at its default, which QString::fromUtf8 would replace with an
  // empty string.
  if (message) progress.message = QString::fromUtf8(message);
  return progress;
}

// An error beats everything. While a search runs or results are there, the progress text goes
// before the state's; with neither, the state's goes first. So "Operation canceled" with one
// result gives way to "Semantic index ready", but "No semantic matches" does not.
TEST(FindBarView, StatusTextComesFromTheErrorThenTheProgressOrTheStateMessage) {
  const EmbeddingProgress idle;
  const EmbeddingProgress indexing = progressIn(EmbeddingTaskPhase::indexing, 3, 12, "Indexing nodes 3/12 (25%)");
  const EmbeddingProgress finished = progressIn(EmbeddingTaskPhase::done, 12, 12, "Semantic index ready");
  const FindInMapState searching{.query = "q", .searching = true, .message = "Preparing"};
  const FindInMapState canceled{.query = "q", .results = {"a"}, .selectedIndex = 0, .message = "Operation canceled"};
  const FindInMapState noMatches{.query = "q", .message = "No semantic matches"};
  const FindInMapState failed{.query = "q", .message = "m", .error = "Semantic search failed: x"};
  const struct {
    const char* name;
    FindInMapState state;
    EmbeddingProgress progress;
    const char* text;
  } cases[] = {
      {"the error wins", failed, indexing, "Semantic search failed: x"},
      {"busy: the progress first", searching, indexing, "Indexing nodes 3/12 (25%)"},
      {"busy, progress silent: the state's", searching, idle, "Preparing"},
      {"with results: the progress first", canceled, finished, "Semantic index ready"},
      {"settled without results: the state's first", noMatches, finished, "No semantic matches"},
      {"settled, state silent: the progress", {.query = "q"}, finished, "Semantic index ready"},
      {"nothing", {}, idle, ""},
  };
  for (const auto& c : cases) {
    const FindBarView view = findBarView(c.state, c.progress);
    EXPECT_EQ(view.statusText, QString::fromUtf8(c.text)) << c.name;
    // The error flag depends on the state alone; the progress has no say in it.
    EXPECT_EQ(view.statusIsError, c.state.error.has_value()) << c.name;
  }
}

// The row is shown while either input is busy, or when there is a message or an error. Results
// alone don't open it.
TEST(FindBarView, TheStatusRowShowsWhileBusyOrWithSomethingToSay) {
  const EmbeddingProgress idle;
  const EmbeddingProgress indexing = progressIn(EmbeddingTaskPhase::indexing, 3, 12, "i");
  const EmbeddingProgress elsewhere = progressIn(EmbeddingTaskPhase::preparing, 0, 0, "p"); // another screen's
  const FindInMapState results{.query = "q", .results = {"a"}, .selectedIndex = 0};
  const struct {
    const char* name;
    FindInMapState state;
    EmbeddingProgress progress;
    // Cancel needs a search of this bar's own: "indexing elsewhere" is busy and shows details, but
    // its state is not searching, so there is nothing here to cancel.
    bool shown, busy, details, cancel;
    // The share of nodes done, 3 of 12 giving 0.25. It is empty when there is no count to divide
    // by, as in the preparing phase with a total of 0.
    std::optional<double> value;
  } cases[] = {
      {"empty", {}, idle, false, false, false, false, std::nullopt},
      {"results only", results, idle, false, false, false, false, std::nullopt},
      {"searching", {.query = "q", .searching = true}, idle, true, true, false, true, std::nullopt},
      {"indexing", {.query = "q", .searching = true, .indexing = true}, indexing, true, true, true, true, 0.25},
      {"indexing elsewhere", {}, elsewhere, true, true, true, false, std::nullopt},
      {"message", {.query = "q", .message = "Operation canceled"}, idle, true, false, false, false, std::nullopt},
      {"error", {.query = "q", .error = "Semantic search failed: x"}, idle, true, false, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const FindBarView view = findBarView(c.state, c.progress);
    EXPECT_EQ(view.statusShown, c.shown) << c.name;
    EXPECT_EQ(view.busy, c.busy) << c.name;
    EXPECT_EQ(view.detailsShown, c.details) << c.name;
    EXPECT_EQ(view.cancelShown, c.cancel) << c.name;
    EXPECT_EQ(view.progressValue, c.value) << c.name;
  }
}

// The counter is one-based, so index 1 of three results reads "2/3", and results without a
// selection read "0/2". Stepping is enabled in that case too, since it needs results and not a
// selection. A query of blanks counts as empty and gets no clear button.
TEST(FindBarView, CounterAndButtonsFollowTheResults) {
  const struct {
    FindInMapState state;
    const char* counter;
    bool clear, step;
  } cases[] = {
      {{}, "", false, false},
      {{.query = "   "}, "", false, false},
      {{.query = "q"}, "", true, false},
      {{.query = "q", .results = {"a", "b", "c"}, .selectedIndex = 1}, "2/3", true, true},
      {{.query = "q", .results = {"a", "b"}}, "0/2", true, true},
  };
  for (const auto& c : cases) {
    const FindBarView view = findBarView(c.state, {});
    EXPECT_EQ(view.counter, QString::fromUtf8(c.counter)) << c.counter;
    EXPECT_EQ(view.clearShown, c.clear) << c.counter;
    EXPECT_EQ(view.stepEnabled, c.step) << c.counter;
  }
}

} // namespace
} // namespace corvane
