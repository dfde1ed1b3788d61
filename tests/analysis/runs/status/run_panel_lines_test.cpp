/*
 * Checks the function that turns a run's progress and the facts around it into everything the run
 * panel displays: texts, bar, mark and buttons. Helpers build a progress in mid-run or at its end,
 * a test changes the few fields it is about, and runPanelLines is called with a fixed clock.
 * Because progress, facts and time are all passed in, the tests need no widget or event loop.
 * Tables cover the phases, outcomes, failures and button combinations, and the other tests cover
 * precedence and edge values.
 */
#include "analysis/runs/status/run_panel_lines.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Fixed start of each run here; the end time and the current time are offsets from it, so elapsed
// times come out the same on every machine.
const QDateTime kStart = QDateTime::fromString(QStringLiteral("2026-03-05T10:00:00Z"), Qt::ISODate);

AnalysisProgress progressIn(AnalysisPanelPhase phase) {
  AnalysisProgress progress;
  progress.projectName = QStringLiteral("shop");
  progress.modelId = QStringLiteral("coder:7b");
  progress.phase = phase;
  progress.startedAt = kStart;
  // Levels count from zero, so level 1 is shown as "level 2". Three of 12 nodes done gives a bar
  // fraction of 0.25, a value that several tests below expect.
  progress.counts = RunCounts{.level = 1, .levelDone = 3, .levelNodes = 12, .nodes = 14, .pending = 9};
  return progress;
}

// The counts stay those of a run in progress, 3 of 12 with 9 pending, so a test can tell whether
// the bar of an ended run was taken from the counts or set by the outcome.
AnalysisProgress endedAs(AnalysisRunState state, std::optional<AnalysisStopReason> reason = std::nullopt) {
  AnalysisProgress progress = progressIn(AnalysisPanelPhase::ended);
  progress.outcome = RunOutcome{.state = state, .stopReason = reason};
  // 75 seconds is the source of the 0:01:15 in the counters of ended runs.
  progress.endedAt = kStart.addSecs(75);
  return progress;
}

// Both buttons are offered and the screen is wide by default, so a missing button or an icon
// button in a result comes from what the test changed or from the run's outcome.
RunPanelFacts factsAt(int secondsIn = 7) {
  return RunPanelFacts{.resumeOffered = true, .revertOffered = true, .screenWidth = 800, .now = kStart.addSecs(secondsIn)};
}

TEST(RunPanelLines, WhileTheRunGoes) {
  struct Case {
    AnalysisPanelPhase phase;
    bool resumed;
    int attempt;
    const char* title;
    const char* headline;
    const char* secondLine;
    bool indeterminate;
  };
  using P = AnalysisPanelPhase;
  // Before the expanding phase the second line has no estimate and the bar is indeterminate,
  // although the counts are already filled in. While expanding, an empty title falls back to the
  // project name, and an attempt above 1 changes the wording to "Expanding again".
  const Case cases[] = {
      {P::waiting, false, 1, "", "Starting…", "No estimate yet · coder:7b", true},
      {P::started, false, 1, "", "Starting on shop…", "No estimate yet · coder:7b", true},
      {P::started, true, 1, "", "Picking up shop where it stopped…", "No estimate yet · coder:7b", true},
      {P::digest, false, 1, "", "Surveying shop…", "No estimate yet · coder:7b", true},
      {P::surveyed, false, 1, "", "Project surveyed", "No estimate yet · coder:7b", true},
      {P::expanding, false, 1, "", "Expanding: shop", "Building level 2 · 3 of 12 so far · coder:7b", false},
      {P::expanding, false, 1, "Cart", "Expanding: Cart", "Building level 2 · 3 of 12 so far · coder:7b", false},
      {P::expanding, false, 2, "Cart", "Expanding again: Cart", "Building level 2 · 3 of 12 so far · coder:7b", false},
  };
  for (const Case& c : cases) {
    AnalysisProgress progress = progressIn(c.phase);
    progress.resumed = c.resumed;
    progress.attempt = c.attempt;
    progress.currentTitle = QString::fromUtf8(c.title);
    const RunPanelLines lines = runPanelLines(progress, factsAt());
    EXPECT_EQ(lines.headline, QString::fromUtf8(c.headline));
    // During the run the tooltip repeats the headline; it differs for the ended runs that stopped
    // at a limit.
    EXPECT_EQ(lines.headlineTooltip, lines.headline);
    EXPECT_EQ(lines.secondLine, QString::fromUtf8(c.secondLine)) << c.headline;
    EXPECT_FALSE(lines.secondLineIsError);
    EXPECT_EQ(lines.barIndeterminate, c.indeterminate) << c.headline;
    EXPECT_EQ(lines.mark, RunPanelMark::spinner);
    EXPECT_EQ(lines.control, RunPanelControl::stopRun);
    EXPECT_EQ(lines.stopText, QStringLiteral("Stop"));
  }
}

TEST(RunPanelLines, ExpandingWithoutTotalOrModelHasNoEstimate) {
  AnalysisProgress progress = progressIn(AnalysisPanelPhase::expanding);
  // A level total of zero leaves nothing to divide by, so the bar must turn indeterminate instead
  // of showing a fraction. With the model name empty too, the separator dot has to go with it.
  progress.counts.levelNodes = 0;
  progress.modelId.clear();
  const RunPanelLines lines = runPanelLines(progress, factsAt());
  EXPECT_EQ(lines.secondLine, QStringLiteral("No estimate yet"));
  EXPECT_TRUE(lines.barIndeterminate);
}

TEST(RunPanelLines, CounterAndBarDuringTheRun) {
  AnalysisProgress progress = progressIn(AnalysisPanelPhase::expanding);
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Hours are not padded, minutes and seconds
  // are.
  EXPECT_EQ(runPanelLines(progress, factsAt(3725)).counter, QStringLiteral("14 nodes · 9 to go · 1:02:05"));
  EXPECT_DOUBLE_EQ(runPanelLines(progress, factsAt()).barFraction, 0.25);
  progress.counts.incomplete = 2;
  // A single node switches the counter to the singular, and the incomplete part appears because
  // its count is no longer zero.
  progress.counts.nodes = 1;
  progress.counts.levelDone = 20;  // more than the level's total: the bar is full, no further
  RunPanelLines lines = runPanelLines(progress, factsAt());
  EXPECT_EQ(lines.counter, QStringLiteral("1 node · 9 to go · 2 incomplete · 0:00:07"));
  EXPECT_DOUBLE_EQ(lines.barFraction, 1.0);
  // A clock behind the start never shows a negative time; before the first event only the time.
  EXPECT_EQ(runPanelLines(progressIn(AnalysisPanelPhase::waiting), factsAt(-30)).counter, QStringLiteral("0:00:00"));
}

TEST(RunPanelLines, StoppingDisablesStop) {
  AnalysisProgress progress = progressIn(AnalysisPanelPhase::expanding);
  progress.stopping = true;
  const RunPanelLines lines = runPanelLines(progress, factsAt());
  EXPECT_EQ(lines.stopText, QStringLiteral("Stopping…"));
  // The button keeps its place with a changed text and is disabled, so a second stop cannot be
  // asked for while the first is under way.
  EXPECT_FALSE(lines.stopEnabled);
}

TEST(RunPanelLines, ByTheWayTheRunEnded) {
  struct Case {
    AnalysisRunState state;
    std::optional<AnalysisStopReason> reason;
    RunPanelMark mark;
    const char* headline;
    const char* tooltip;
    const char* secondLine;
    const char* counter;
    double bar;
    RunPanelTone tone;
    bool resume;
    const char* resumeTooltip;
  };
  using St = AnalysisRunState;
  using R = AnalysisStopReason;
  using M = RunPanelMark;
  using T = RunPanelTone;
  // The finished run gets a full bar whatever its counts say; the other outcomes keep the 0.25
  // they had reached. Only that run's counter omits "kept". A stop without a reason reads as a
  // size limit stop, as it does in the banner. The limit stops are the rows whose tooltip says
  // more than the headline.
  const Case cases[] = {
      {St::finished, std::nullopt, M::check, "Finished", "Finished", "The map is complete.", "14 nodes · 0:01:15", 1.0, T::normal, false,
       "Resume"},
      {St::cancelled, std::nullopt, M::stop, "Stopped", "Stopped", "Kept what was built.", "14 nodes kept · 0:01:15", 0.25, T::muted, true,
       "Resume"},
      {St::stopped, R::sizeLimit, M::stop, "Stopped at the size limit", "The map hit its size limit.", "Kept what was built.",
       "14 nodes kept · 0:01:15", 0.25, T::muted, true, "Resume"},
      {St::stopped, R::requestLimit, M::stop, "Stopped at the request limit", "The analysis hit its limit on requests to the model.",
       "Kept what was built.", "14 nodes kept · 0:01:15", 0.25, T::muted, true, "Resume"},
      {St::stopped, R::readLimit, M::stop, "Stopped at the read limit", "The analysis read as much of the project as it may.",
       "Kept what was built.", "14 nodes kept · 0:01:15", 0.25, T::muted, true, "Resume with a larger limit"},
      {St::stopped, std::nullopt, M::stop, "Stopped at the size limit", "The map hit its size limit.", "Kept what was built.",
       "14 nodes kept · 0:01:15", 0.25, T::muted, true, "Resume"},
      {St::failed, std::nullopt, M::error, "The analysis could not go on", "The analysis could not go on", "The run could not continue.",
       "14 nodes kept · 0:01:15", 0.25, T::error, false, "Resume"},
      {St::reverted, std::nullopt, M::undo, "Reverted", "Reverted", "The map is complete.", "14 nodes kept · 0:01:15", 0.25, T::muted, false,
       "Resume"},
  };
  for (const Case& c : cases) {
    // The current time passed here is 7 seconds after the start, yet the counters expect 0:01:15:
    // once a run has an end time, the clock stands still at it.
    const RunPanelLines lines = runPanelLines(endedAs(c.state, c.reason), factsAt());
    const QString headline = QString::fromUtf8(c.headline);
    EXPECT_EQ(lines.mark, c.mark) << c.headline;
    EXPECT_EQ(lines.headline, headline);
    EXPECT_EQ(lines.headlineTooltip, QString::fromUtf8(c.tooltip)) << c.headline;
    EXPECT_EQ(lines.secondLine, QString::fromUtf8(c.secondLine)) << c.headline;
    EXPECT_EQ(lines.secondLineIsError, c.state == St::failed) << c.headline;
    EXPECT_EQ(lines.counter, QString::fromUtf8(c.counter)) << c.headline;
    EXPECT_FALSE(lines.barIndeterminate);
    EXPECT_DOUBLE_EQ(lines.barFraction, c.bar) << c.headline;
    EXPECT_EQ(lines.barTone, c.tone) << c.headline;
    EXPECT_EQ(lines.control, RunPanelControl::buttons);
    // The facts offer Resume in every row, so a false here comes from the outcome: finished,
    // failed and reverted runs cannot be resumed.
    EXPECT_EQ(lines.resume, c.resume) << c.headline;
    // The tooltip matters only where the button is shown, so the text in the other rows is not
    // compared.
    if (c.resume) {
      EXPECT_EQ(lines.resumeTooltip, QString::fromUtf8(c.resumeTooltip)) << c.headline;
    }
    // Revert follows the offer in the facts and does not depend on how the run ended.
    EXPECT_TRUE(lines.revert);
  }
}

TEST(RunPanelLines, FinishedWithIncompleteBranches) {
  AnalysisProgress progress = endedAs(AnalysisRunState::finished);
  progress.counts.incomplete = 1;
  EXPECT_EQ(runPanelLines(progress, factsAt()).headline, QStringLiteral("Finished — 1 branch left incomplete"));
  // The usual "The map is complete." would contradict the headline, so incomplete branches replace
  // the second line as well.
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine, QStringLiteral("Everything else is on the map."));
  progress.counts.incomplete = 3;
  EXPECT_EQ(runPanelLines(progress, factsAt()).headline, QStringLiteral("Finished — 3 branches left incomplete"));
  // An end without an outcome reads as finished.
  progress.outcome.reset();
  // Set back to zero so that the headline carries no incomplete part and shows the fallback for a
  // missing outcome alone.
  progress.counts.incomplete = 0;
  EXPECT_EQ(runPanelLines(progress, factsAt()).headline, QStringLiteral("Finished"));
}

TEST(RunPanelLines, NotesOfAFinishedRunSingularAndPlural) {
  AnalysisProgress progress = endedAs(AnalysisRunState::finished);
  // A reference into the optional, so the edits below change what runPanelLines reads. It stays
  // usable because the outcome is neither reset nor replaced in this test.
  RunOutcome& outcome = *progress.outcome;
  // One entry in each list gives the singular form of all four notes, in the order in which they
  // are joined. Together they take the place of the plain "The map is complete."
  outcome.stale = StalePassResult{.marked = {QStringLiteral("n1")}, .withheld = {QStringLiteral("n2")}};
  outcome.truncatedKeys = {QStringLiteral("k1")};
  outcome.unexplored = {UnexploredFolder{}};
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine,
            QStringLiteral("1 node no longer found is marked · 1 node not found again is left unmarked: too many to be sure · "
                           "1 node holds more than was kept · 1 area not reached."));
  // Nodes marked now and nodes still marked from before are added up for the first note: n1 and n3
  // make 2. Withheld nodes are counted separately.
  outcome.stale = StalePassResult{.marked = {QStringLiteral("n1")},
                                  .stillStale = {QStringLiteral("n3")},
                                  .withheld = {QStringLiteral("n2"), QStringLiteral("n4")}};
  outcome.truncatedKeys = {QStringLiteral("k1"), QStringLiteral("k2")};
  outcome.unexplored = {UnexploredFolder{}, UnexploredFolder{}, UnexploredFolder{}};
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine,
            QStringLiteral("2 nodes no longer found are marked · 2 nodes not found again are left unmarked: too many to be sure · "
                           "2 nodes hold more than was kept · 3 areas not reached."));
  // Only the notes there are, in their order.
  outcome.stale.reset();
  outcome.truncatedKeys.clear();
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine, QStringLiteral("3 areas not reached."));
  // A lens that found nothing more than the root says so before any note.
  progress.counts.nodes = 1;
  // The three unexplored areas are still set, so this also shows that the line for a nearly empty
  // map replaces the notes instead of joining them.
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine, QStringLiteral("This lens found little in this project."));
}

TEST(RunPanelLines, FailureLineByFailure) {
  struct Case {
    std::optional<ExpansionFailure> failure;
    const char* line;
  };
  using F = ExpansionFailure;
  // Four failures have a sentence of their own. The other two kinds listed, and a failed run that
  // names no failure, share the general one.
  const Case cases[] = {
      {F::unsupportedModel, "This model did not use the tools it was given."},
      {F::timeout, "The model took too long to answer."},
      {F::unavailable, "The model is not available for analysis."},
      {F::error, "The model or its server stopped answering."},
      {F::rejected, "The run could not continue."},
      {F::budget, "The run could not continue."},
      {std::nullopt, "The run could not continue."},
  };
  for (const Case& c : cases) {
    AnalysisProgress progress = endedAs(AnalysisRunState::failed);
    progress.outcome->failure = c.failure;
    EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine, QString::fromUtf8(c.line));
  }
  // The progress's own failure text comes first, and the area's message before that.
  AnalysisProgress progress = endedAs(AnalysisRunState::failed);
  // Three sources are now stacked up for one line. The timeout sentence would show by itself, the
  // progress's text overrides it, and the message in the facts overrides both.
  progress.outcome->failure = F::timeout;
  progress.failureMessage = QStringLiteral("coder:7b did not answer in time.");
  EXPECT_EQ(runPanelLines(progress, factsAt()).secondLine, QStringLiteral("coder:7b did not answer in time."));
  RunPanelFacts facts = factsAt();
  facts.message = QStringLiteral("The analysis is still going.");
  EXPECT_EQ(runPanelLines(progress, facts).secondLine, QStringLiteral("The analysis is still going."));
}

TEST(RunPanelLines, AMessageAfterTheEndIsAnErrorLine) {
  RunPanelFacts facts = factsAt();
  facts.message = QStringLiteral("The analysis is still going.");
  // A cancelled run does not show an error line by itself, so the flag here comes from the message
  // alone.
  const RunPanelLines ended = runPanelLines(endedAs(AnalysisRunState::cancelled), facts);
  EXPECT_EQ(ended.secondLine, QStringLiteral("The analysis is still going."));
  EXPECT_TRUE(ended.secondLineIsError);
  // An empty message counts as none; during the run the message waits for the end.
  facts.message = QString();
  EXPECT_EQ(runPanelLines(endedAs(AnalysisRunState::cancelled), facts).secondLine, QStringLiteral("Kept what was built."));
  facts.message = QStringLiteral("The analysis is still going.");
  EXPECT_FALSE(runPanelLines(progressIn(AnalysisPanelPhase::expanding), facts).secondLineIsError);
}

TEST(RunPanelLines, IndexingAfterTheEnd) {
  AnalysisProgress progress = endedAs(AnalysisRunState::finished);
  progress.indexing = true;
  progress.indexed = 5;
  // 5 of 20 gives the same 0.25 as the run's own 3 of 12, but a finished run would show a full
  // bar, so the expected fraction does prove that indexing has taken the bar over.
  progress.indexTotal = 20;
  RunPanelLines lines = runPanelLines(progress, factsAt());
  EXPECT_TRUE(lines.indexing);
  EXPECT_EQ(lines.secondLine, QStringLiteral("Indexing for search · 5 of 20"));
  EXPECT_DOUBLE_EQ(lines.barFraction, 0.25);
  // While indexing goes on, the skip control stands in place of the buttons for an ended run; they
  // return once indexing is over.
  EXPECT_EQ(lines.control, RunPanelControl::skipIndexing);
  // Skipped: the counter says so in front.
  progress.indexing = false;
  progress.indexUnfinished = true;
  lines = runPanelLines(progress, factsAt());
  EXPECT_EQ(lines.counter, QStringLiteral("Not indexed for search · 14 nodes · 0:01:15"));
  EXPECT_EQ(lines.control, RunPanelControl::buttons);
}

TEST(RunPanelLines, ButtonsAfterTheEnd) {
  struct Case {
    int width;
    bool resumeOffered;
    bool revertOffered;
    bool actionStop;
    RunPanelControl control;
    bool resume;
    bool revert;
    bool icons;
  };
  using C = RunPanelControl;
  // The width limit lies between 479 and 480: below 480 the buttons turn into icons, provided
  // Resume or Revert is there beside Dismiss. A running map action replaces the whole set with its
  // own stop control, so Resume and Revert are off even though both are offered.
  const Case cases[] = {
      {479, true, true, false, C::buttons, true, true, true},
      {480, true, true, false, C::buttons, true, true, false},
      {479, false, true, false, C::buttons, false, true, true},
      {479, true, false, false, C::buttons, true, false, true},
      {300, false, false, false, C::buttons, false, false, false},  // Dismiss alone stays a text button
      {800, true, true, true, C::stopAction, false, false, false},  // the map's action still runs
  };
  for (const Case& c : cases) {
    RunPanelFacts facts = factsAt();
    facts.screenWidth = c.width;
    facts.resumeOffered = c.resumeOffered;
    facts.revertOffered = c.revertOffered;
    facts.actionStopOffered = c.actionStop;
    const RunPanelLines lines = runPanelLines(endedAs(AnalysisRunState::cancelled), facts);
    EXPECT_EQ(lines.control, c.control) << c.width;
    EXPECT_EQ(lines.resume, c.resume) << c.width;
    EXPECT_EQ(lines.revert, c.revert) << c.width;
    // Width 479 occurs in three rows, so the two offers are printed along with it to tell them
    // apart on failure.
    EXPECT_EQ(lines.iconButtons, c.icons) << c.width << c.resumeOffered << c.revertOffered;
  }
  // A finished run offers no Resume, so a narrow screen keeps text buttons without Revert.
  RunPanelFacts facts = factsAt();
  // Resume is still offered in the facts; it is the finished state that removes it. With Revert
  // gone as well, Dismiss is left alone and keeps its text even at 300.
  facts.screenWidth = 300;
  facts.revertOffered = false;
  EXPECT_FALSE(runPanelLines(endedAs(AnalysisRunState::finished), facts).iconButtons);
}

TEST(RunPanelLines, ARunThatCouldNotOpenEndsWithItsFailureAndDismiss) {
  // The loop's failed end straight from waiting.
  AnalysisProgress progress = progressIn(AnalysisPanelPhase::ended);
  // Replaces the outcome of a progress that has no end time, so the lines must cope with an ended
  // run whose endedAt was not set.
  progress.outcome = RunOutcome{.state = AnalysisRunState::failed, .failure = ExpansionFailure::error};
  progress.failureMessage = QStringLiteral("The journal could not be written.");
  RunPanelLines lines = runPanelLines(progress, factsAt());
  EXPECT_EQ(lines.headline, QStringLiteral("The analysis could not go on"));
  EXPECT_EQ(lines.secondLine, QStringLiteral("The journal could not be written."));
  EXPECT_EQ(lines.control, RunPanelControl::buttons);
  EXPECT_EQ(lines.mark, RunPanelMark::error);
  // A session that is over while the progress never heard the end reads the same way.
  RunPanelFacts facts = factsAt();
  // The phase remains waiting and there is no outcome, so without this flag the panel would go on
  // showing a spinner for a run that nobody is working on.
  facts.sessionEnded = true;
  lines = runPanelLines(progressIn(AnalysisPanelPhase::waiting), facts);
  EXPECT_EQ(lines.headline, QStringLiteral("The analysis could not go on"));
  // With no failure recorded, the text is the one used for a general error of the model or its
  // server.
  EXPECT_EQ(lines.secondLine, QStringLiteral("The model or its server stopped answering."));
  EXPECT_EQ(lines.control, RunPanelControl::buttons);
  EXPECT_NE(lines.mark, RunPanelMark::spinner);
}

} // namespace
} // namespace corvane
