#pragma once

#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "journal_fixture.h"
#include "kind_failing_file_system.h"
#include "support/scripted_file_picker.h"

#include <gtest/gtest.h>

#include <QCoroSignal>


namespace corvane::test {

// An action that gives `outcome` at once.
inline QCoro::Task<ActionOutcome> atOnce(ActionOutcome outcome) { co_return outcome; }

// An action that waits until `gate` is stopped, then gives `outcome`.
inline QCoro::Task<ActionOutcome> afterGate(std::shared_ptr<CancelToken> gate, ActionOutcome outcome) {
  if (!gate->isCancelled()) co_await qCoro(gate.get(), &CancelToken::cancelled);
  co_return outcome;
}

// The analysis actions over the three-sheet map "m1" of a real database, with the run readings
// the screens follow and a scripted folder dialog.
class ActionsFixture : public JournalFixture {
 protected:
  AnalysisActionServices services() {
    AnalysisActionServices services;
    services.database = &store;
    services.current = &current;
    services.runSummaries = &summaries;
    services.fileSystem = fileSystem;
    services.filePicker = &picker;
    return services;
  }
  AnalysisActions& actions() {
    if (!actions_) actions_ = std::make_unique<AnalysisActions>(services());
    return *actions_;
  }

  RunSummaryProvider summaries{store, current};
  ScriptedFilePicker picker;
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();

 private:
  std::unique_ptr<AnalysisActions> actions_;
};

} // namespace corvane::test
