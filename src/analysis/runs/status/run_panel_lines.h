#pragma once

#include "analysis/engine/run/analysis_progress.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace corvane {

// The mark in front of the panel's headline, by how the run stands.
enum class RunPanelMark { spinner, check, stop, error, undo };
enum class RunPanelTone { normal, muted, error };
// What sits at the end of the panel: Skip while indexing, the run's Stop while it goes, the
// action's Stop once it ended while the map's action still runs, else the buttons.
enum class RunPanelControl { skipIndexing, stopRun, stopAction, buttons };

// What the panel is given besides the progress.
struct RunPanelFacts {
  std::optional<QString> message;  // the refusal of the area's last action
  bool resumeOffered = false;      // the area is not busy
  bool revertOffered = false;      // the area is not busy
  bool actionStopOffered = false;  // the map's action holds a stop token not yet cancelled
  int screenWidth = 0;
  QDateTime now;
  // The engine's session is over: a progress that never heard the run end reads as a failed end,
  // so the panel offers Dismiss instead of spinning with only Stop.
  bool sessionEnded = false;
};

struct RunPanelLines {
  RunPanelMark mark = RunPanelMark::spinner;
  QString headline;
  QString headlineTooltip;
  QString secondLine;
  bool secondLineIsError = false;
  bool indexing = false;  // the second line tells the search indexing
  QString counter;
  bool barIndeterminate = false;
  double barFraction = 0;  // 0..1
  RunPanelTone barTone = RunPanelTone::normal;
  RunPanelControl control = RunPanelControl::stopRun;
  QString stopText;  // "Stop", or "Stopping…" once the run was asked to stop
  bool stopEnabled = true;
  bool resume = false;
  QString resumeTooltip;
  bool revert = false;
  bool iconButtons = false;  // a narrow screen offering Resume or Revert
};

// Below this width a panel that offers Resume or Revert shows icon buttons.
inline constexpr int kRunPanelTextButtonsWidth = 480;

RunPanelLines runPanelLines(const AnalysisProgress& progress, const RunPanelFacts& facts);

// The notes of an ended run, in order and each in its singular or plural form: the nodes no
// longer found and marked, those left unmarked, the nodes holding more than was kept and the
// areas not reached; empty when there is nothing to note.
QStringList endNotes(const RunOutcome& outcome);

} // namespace corvane
