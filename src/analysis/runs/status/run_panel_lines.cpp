/*
 * Turns a progress snapshot and a few outside facts into what the run panel shows: mark, texts,
 * bar and controls. runPanelLines() first settles on one view of the run, treating a session that
 * is over as an ended run, and then fills each part from that view. The helpers above it keep no
 * state and take the current time as an argument, so the same input gives the same lines. Indexing
 * outranks the run's phase for the second line, the bar and the control, while the mark and
 * headline still follow the phase.
 */
#include "analysis/runs/status/run_panel_lines.h"

#include "analysis/runs/formats/number_formats.h"
#include "analysis/runs/status/stop_reason_texts.h"
#include "app/log/time_text.h"

#include <algorithm>
#include <chrono>

namespace corvane {

namespace {

const QString kDot = QStringLiteral(" · ");

// `many` must begin with its own space, as the number is joined straight to it: 3 and " areas not
// reached" give "3 areas not reached". Callers leave out a count of 0 beforehand.
QString countedNote(qsizetype count, const QString& one, const QString& many) {
  return count == 1 ? one : QString::number(count) + many;
}

// Covers runs that were cancelled or hit a limit, not failed ones. It decides the "Kept what was
// built." line, the muted bar and whether Resume can be offered.
bool endedShort(AnalysisRunState state) { return state == AnalysisRunState::cancelled || state == AnalysisRunState::stopped; }

RunPanelMark markOf(const std::optional<RunOutcome>& outcome) {
  if (!outcome) return RunPanelMark::spinner;
  switch (outcome->state) {
    case AnalysisRunState::running:
      return RunPanelMark::spinner;
    case AnalysisRunState::finished:
      return RunPanelMark::check;
    case AnalysisRunState::cancelled:
    case AnalysisRunState::stopped:
      return RunPanelMark::stop;
    case AnalysisRunState::failed:
      return RunPanelMark::error;
    case AnalysisRunState::reverted:
      return RunPanelMark::undo;
  }
  return RunPanelMark::spinner;
}

QString endHeadline(const std::optional<RunOutcome>& outcome, const RunCounts& counts) {
  // A missing outcome reads as finished, so the stopped case below is reached only with an outcome
  // present and may dereference it.
  const AnalysisRunState state = outcome ? outcome->state : AnalysisRunState::finished;
  switch (state) {
    case AnalysisRunState::cancelled:
      return QStringLiteral("Stopped");
    case AnalysisRunState::stopped:
      return QStringLiteral("Stopped at ") + stopReasonLabel(outcome->stopReason.value_or(AnalysisStopReason::sizeLimit));
    case AnalysisRunState::failed:
      return QStringLiteral("The analysis could not go on");
    case AnalysisRunState::reverted:
      return QStringLiteral("Reverted");
    case AnalysisRunState::running:
    case AnalysisRunState::finished:
      break;
  }
  // No incomplete branch gives "Finished", 1 gives "1 branch" and 3 gives "3 branches" left
  // incomplete.
  if (counts.incomplete < 1) return QStringLiteral("Finished");
  const QString branches = counts.incomplete == 1 ? QStringLiteral("1 branch") : QString::number(counts.incomplete) + QStringLiteral(" branches");
  return QStringLiteral("Finished — ") + branches + QStringLiteral(" left incomplete");
}

QString headlineOf(const AnalysisProgress& progress) {
  const QString& project = progress.projectName;
  switch (progress.phase) {
    case AnalysisPanelPhase::waiting:
      return QStringLiteral("Starting…");
    case AnalysisPanelPhase::started:
      return progress.resumed ? QStringLiteral("Picking up ") + project + QStringLiteral(" where it stopped…")
                              : QStringLiteral("Starting on ") + project + QStringLiteral("…");
    case AnalysisPanelPhase::digest:
      return QStringLiteral("Surveying ") + project + QStringLiteral("…");
    case AnalysisPanelPhase::surveyed:
      return QStringLiteral("Project surveyed");
    case AnalysisPanelPhase::expanding: {
      // Between nodes there may be no current title; the project's name stands in so that the
      // headline does not end at the colon.
      const QString title = progress.currentTitle.isEmpty() ? project : progress.currentTitle;
      return (progress.attempt >= 2 ? QStringLiteral("Expanding again: ") : QStringLiteral("Expanding: ")) + title;
    }
    case AnalysisPanelPhase::ended:
      return endHeadline(progress.outcome, progress.counts);
  }
  return {};
}

QString failureLine(const AnalysisProgress& progress) {
  // A message that came with the failure wins over the general sentence for its kind; an empty one
  // counts as none.
  if (progress.failureMessage && !progress.failureMessage->isEmpty()) return *progress.failureMessage;
  const std::optional<ExpansionFailure> failure = progress.outcome ? progress.outcome->failure : std::nullopt;
  // Without an outcome or a recorded failure the value is undecided, which falls to the general
  // sentence under default.
  switch (failure.value_or(ExpansionFailure::undecided)) {
    case ExpansionFailure::unsupportedModel:
      return QStringLiteral("This model did not use the tools it was given.");
    case ExpansionFailure::timeout:
      return QStringLiteral("The model took too long to answer.");
    case ExpansionFailure::unavailable:
      return QStringLiteral("The model is not available for analysis.");
    case ExpansionFailure::error:
      return QStringLiteral("The model or its server stopped answering.");
    default:
      return QStringLiteral("The run could not continue.");
  }
}

QString endLine(const AnalysisProgress& progress) {
  // The order of the tests matters: failure and an early end are settled first, so a cancelled run
  // with a single node is not told that the lens found little.
  const AnalysisRunState state = progress.outcome ? progress.outcome->state : AnalysisRunState::finished;
  if (state == AnalysisRunState::failed) return failureLine(progress);
  if (endedShort(state)) return QStringLiteral("Kept what was built.");
  if (progress.counts.nodes <= 1) return QStringLiteral("This lens found little in this project.");
  const QStringList notes = progress.outcome ? endNotes(*progress.outcome) : QStringList{};
  if (!notes.isEmpty()) return notes.join(kDot) + QStringLiteral(".");
  return progress.counts.incomplete < 1 ? QStringLiteral("The map is complete.") : QStringLiteral("Everything else is on the map.");
}

QString runningLine(const AnalysisProgress& progress) {
  const RunCounts& counts = progress.counts;
  const bool early = progress.phase != AnalysisPanelPhase::expanding;
  // Levels are counted from 0 but shown from 1: level 1 with 3 of 8 nodes done reads "Building
  // level 2 · 3 of 8 so far". The check on levelNodes avoids showing "0 of 0" before a level has
  // nodes.
  QString line = early || counts.levelNodes <= 0
                     ? QStringLiteral("No estimate yet")
                     : QStringLiteral("Building level %1 · %2 of %3 so far").arg(counts.level + 1).arg(counts.levelDone).arg(counts.levelNodes);
  if (!progress.modelId.isEmpty()) line += kDot + progress.modelId;
  return line;
}

QString elapsedText(const AnalysisProgress& progress, const QDateTime& now) {
  if (!progress.startedAt) return formatDurationHms(std::chrono::milliseconds(0));
  // Once endedAt is set the time stands still; until then it runs up to `now`. The clamp below
  // gives zero rather than a negative time if the clock was set back after the start.
  const QDateTime until = progress.endedAt.value_or(now);
  return formatDurationHms(std::chrono::milliseconds(std::max<qint64>(0, progress.startedAt->msecsTo(until))));
}

QString counterOf(const AnalysisProgress& progress, const QDateTime& now) {
  const QString elapsed = elapsedText(progress, now);
  const RunCounts& counts = progress.counts;
  if (progress.phase == AnalysisPanelPhase::ended) {
    QStringList parts;
    if (progress.indexUnfinished) parts << QStringLiteral("Not indexed for search");
    // Only an end other than finished adds "kept" to the node count; a missing outcome counts as
    // finished here too.
    const bool finished = !progress.outcome || progress.outcome->state == AnalysisRunState::finished;
    parts << formatNodeCount(counts.nodes) + (finished ? QString() : QStringLiteral(" kept"));
    parts << elapsed;
    return parts.join(kDot);
  }
  // The counts come with the run's first event.
  if (progress.phase == AnalysisPanelPhase::waiting) return elapsed;
  QStringList parts{formatNodeCount(counts.nodes), QString::number(counts.pending) + QStringLiteral(" to go")};
  if (counts.incomplete >= 1) parts << QString::number(counts.incomplete) + QStringLiteral(" incomplete");
  parts << elapsed;
  return parts.join(kDot);
}

double levelFraction(const RunCounts& counts) {
  // Guards the division: a level without nodes gives 0. Otherwise 3 of 8 gives 0.375, and the
  // clamp holds 9 of 8 at 1.
  if (counts.levelNodes <= 0) return 0;
  return std::clamp(double(counts.levelDone) / counts.levelNodes, 0.0, 1.0);
}

} // namespace

// Lists what a run left open, in a fixed order: nodes no longer found, nodes left unmarked,
// shortened nodes, unreached areas. An empty list means there is nothing to mention, and endLine()
// then uses a general sentence.
QStringList endNotes(const RunOutcome& outcome) {
  QStringList notes;
  if (outcome.stale) {
    // Nodes marked in this run and those still stale from before are added up: 2 and 1 read as "3
    // nodes no longer found are marked".
    if (const qsizetype marked = outcome.stale->marked.size() + outcome.stale->stillStale.size(); marked > 0)
      notes << countedNote(marked, QStringLiteral("1 node no longer found is marked"), QStringLiteral(" nodes no longer found are marked"));
    if (const qsizetype withheld = outcome.stale->withheld.size(); withheld > 0)
      notes << countedNote(withheld, QStringLiteral("1 node not found again is left unmarked: too many to be sure"),
                           QStringLiteral(" nodes not found again are left unmarked: too many to be sure"));
  }
  if (const qsizetype truncated = outcome.truncatedKeys.size(); truncated > 0)
    notes << countedNote(truncated, QStringLiteral("1 node holds more than was kept"), QStringLiteral(" nodes hold more than was kept"));
  if (const qsizetype unreached = outcome.unexplored.size(); unreached > 0)
    notes << countedNote(unreached, QStringLiteral("1 area not reached"), QStringLiteral(" areas not reached"));
  return notes;
}

RunPanelLines runPanelLines(const AnalysisProgress& given, const RunPanelFacts& facts) {
  // Works on a copy, because the step below may rewrite the phase and outcome while the caller's
  // progress must stay as it was.
  AnalysisProgress progress = given;
  // A session can be over although the progress never reached its ended phase; without this the
  // panel would keep spinning and offer Stop. An outcome already present is kept, and only a
  // missing one becomes a failure.
  if (facts.sessionEnded && progress.phase != AnalysisPanelPhase::ended) {
    progress.phase = AnalysisPanelPhase::ended;
    progress.stopping = false;
    if (!progress.outcome) progress.outcome = RunOutcome{.state = AnalysisRunState::failed, .failure = ExpansionFailure::error};
  }
  RunPanelLines lines;
  const bool ended = progress.phase == AnalysisPanelPhase::ended;
  // Stays empty without an outcome. Comparing an empty optional with a state gives false, so such
  // a run is neither failed nor stopped in the tests below.
  const std::optional<AnalysisRunState> state = progress.outcome ? std::optional(progress.outcome->state) : std::nullopt;
  const bool failed = ended && state == AnalysisRunState::failed;

  lines.mark = ended ? markOf(progress.outcome) : RunPanelMark::spinner;
  lines.headline = headlineOf(progress);
  lines.headlineTooltip = ended && state == AnalysisRunState::stopped
                              ? stopReasonSentence(progress.outcome->stopReason.value_or(AnalysisStopReason::sizeLimit))
                              : lines.headline;

  // The message waits until the run has ended, so that it does not replace the level count of a
  // run still working.
  const bool messageShown = ended && facts.message && !facts.message->isEmpty();
  if (progress.indexing) {
    lines.indexing = true;
    lines.secondLine = QStringLiteral("Indexing for search · %1 of %2").arg(progress.indexed).arg(progress.indexTotal);
  } else if (messageShown) {
    lines.secondLine = *facts.message;
  } else {
    lines.secondLine = ended ? endLine(progress) : runningLine(progress);
  }
  // A message is coloured as an error even when the run itself did not fail, but indexing progress
  // never is.
  lines.secondLineIsError = !lines.indexing && (failed || messageShown);
  lines.counter = counterOf(progress, facts.now);

  if (progress.indexing) {
    lines.barFraction = progress.indexTotal > 0 ? std::clamp(double(progress.indexed) / progress.indexTotal, 0.0, 1.0) : 0;
  } else if (!ended) {
    // The bar has no fraction to show until a level with nodes is being expanded, so it is
    // indeterminate in the earlier phases.
    lines.barIndeterminate = progress.phase != AnalysisPanelPhase::expanding || progress.counts.levelNodes <= 0;
    lines.barFraction = lines.barIndeterminate ? 0 : levelFraction(progress.counts);
  } else {
    // A finished run fills the bar; one that ended otherwise leaves it where its last level stood,
    // so 3 of 8 stays at 0.375.
    lines.barFraction = !state || state == AnalysisRunState::finished ? 1.0 : levelFraction(progress.counts);
  }
  if (failed)
    lines.barTone = RunPanelTone::error;
  else if (ended && state && (endedShort(*state) || *state == AnalysisRunState::reverted))
    lines.barTone = RunPanelTone::muted;

  lines.stopText = QStringLiteral("Stop");
  // One control is chosen, in this order: skipping the indexing, stopping the run, stopping an
  // action, and last the buttons for an ended run. Resume and Revert therefore stay off in the
  // first three cases.
  if (progress.indexing) {
    lines.control = RunPanelControl::skipIndexing;
  } else if (!ended) {
    lines.control = RunPanelControl::stopRun;
    // A stop already asked for keeps its button in place but disabled, so it cannot be pressed
    // twice.
    if (progress.stopping) {
      lines.stopText = QStringLiteral("Stopping…");
      lines.stopEnabled = false;
    }
  } else if (facts.actionStopOffered) {
    lines.control = RunPanelControl::stopAction;
  } else {
    lines.control = RunPanelControl::buttons;
    // The offer alone is not enough: a failed, finished or reverted run gets no Resume even when
    // resumeOffered is set.
    lines.resume = facts.resumeOffered && state && endedShort(*state);
    const bool readLimit = state == AnalysisRunState::stopped && progress.outcome->stopReason == AnalysisStopReason::readLimit;
    lines.resumeTooltip = readLimit ? QStringLiteral("Resume with a larger limit") : QStringLiteral("Resume");
    lines.revert = facts.revertOffered;
    // Icons replace the text buttons only on a narrow screen, and only if there is at least one
    // button to show.
    lines.iconButtons = facts.screenWidth < kRunPanelTextButtonsWidth && (lines.resume || lines.revert);
  }
  return lines;
}

} // namespace corvane
