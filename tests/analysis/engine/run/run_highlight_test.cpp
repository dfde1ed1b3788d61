#include "analysis/engine/run/run_highlight.h"

#include "model/commands/ai_change_markers.h"
#include "model/commands/command_batch.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// What happens on sheet "s" of map "m", in order: the run's highlight ("run" with its ids, "end"
// for the empty set of the session's end), another AI feature's batch ("batch") or its sheet-only
// highlight ("other"), the user's Keep ("keep").
struct Step {
  const char* who;
  QSet<QString> ids;
};

struct Case {
  const char* name;
  QList<Step> steps;
  QSet<QString> shown;
  bool batchKept;
};

TEST(RunHighlightTest, TheEndClearsOnlyWhatTheRunItselfWroteLast) {
  const Case cases[] = {
      {"its own highlight goes at the end", {{"run", {"a"}}, {"run", {"b"}}, {"end", {}}}, {}, false},
      {"a batch set meanwhile stays", {{"run", {"a"}}, {"batch", {"x"}}, {"end", {}}}, {"x"}, true},
      {"the very same ids set by another stay", {{"run", {"a"}}, {"other", {"a"}}, {"end", {}}}, {"a"}, false},
      {"before its first write it clears nothing", {{"batch", {"x"}}, {"end", {}}}, {"x"}, true},
      {"its write keeps the pending batch", {{"batch", {"x"}}, {"run", {"a"}}}, {"a"}, true},
      {"after a keep and another batch", {{"run", {"a"}}, {"keep", {}}, {"batch", {"x"}}, {"end", {}}}, {"x"}, true},
  };
  for (const Case& c : cases) {
    AiChangeMarkers markers;
    const auto batch = std::make_shared<CommandBatch>(QStringLiteral("AI extend"), QList<EditCommandPtr>{});
    const std::function<void(const QSet<QString>&)> highlight = runHighlight(markers, "m", "s");
    for (const Step& step : c.steps) {
      const QString who = step.who;
      if (who == "run" || who == "end") highlight(step.ids);
      if (who == "batch") markers.setPending("m", batch, {{"s", {step.ids, {"row-1"}}}});
      if (who == "other") markers.setSheetNodeIds("m", "s", step.ids);
      if (who == "keep") markers.clear("m");
    }
    EXPECT_EQ(markers.sheetMarks("m", "s").nodeIds, c.shown) << c.name;
    EXPECT_EQ(markers.pendingBatch("m") == batch, c.batchKept) << c.name;
    if (c.batchKept) {
      EXPECT_EQ(markers.sheetMarks("m", "s").contributionIds, QSet<QString>{"row-1"}) << c.name;
    }
  }
}

} // namespace
} // namespace corvane::test
