/*
 * Gives each enum value its enumerator's spelling as text. enumByNameOrNull compares these same
 * strings with a given text to find the value again, so changing one makes text written with the
 * old spelling read as none. The comparison is exact: "timeLimit" is found, "timelimit" is not.
 */
#include "analysis/runs/journal/run_enums.h"

namespace corvane {

QString enumName(AnalysisRunState state) {
  // Without a default label, a compiler that warns about unhandled enumerators can point out a
  // state added without a name.
  switch (state) {
    case AnalysisRunState::running: return QStringLiteral("running");
    case AnalysisRunState::finished: return QStringLiteral("finished");
    case AnalysisRunState::cancelled: return QStringLiteral("cancelled");
    case AnalysisRunState::stopped: return QStringLiteral("stopped");
    case AnalysisRunState::failed: return QStringLiteral("failed");
    case AnalysisRunState::reverted: return QStringLiteral("reverted");
  }
  // Reached only by a value with no case above. Such a value, if listed in kAnalysisRunStates,
  // would match an empty text in enumByNameOrNull.
  return {};
}

QString enumName(AnalysisNodeStatus status) {
  switch (status) {
    case AnalysisNodeStatus::pending: return QStringLiteral("pending");
    case AnalysisNodeStatus::expanded: return QStringLiteral("expanded");
    case AnalysisNodeStatus::leaf: return QStringLiteral("leaf");
    case AnalysisNodeStatus::failed: return QStringLiteral("failed");
    case AnalysisNodeStatus::incomplete: return QStringLiteral("incomplete");
    case AnalysisNodeStatus::beyondDepth: return QStringLiteral("beyondDepth");
  }
  return {};
}

QString enumName(AnalysisStopReason reason) {
  switch (reason) {
    case AnalysisStopReason::sizeLimit: return QStringLiteral("sizeLimit");
    case AnalysisStopReason::requestLimit: return QStringLiteral("requestLimit");
    case AnalysisStopReason::readLimit: return QStringLiteral("readLimit");
    case AnalysisStopReason::timeLimit: return QStringLiteral("timeLimit");
  }
  return {};
}

// Standings have their own spellings where they differ from states, such as "stoppedByUser" beside
// the state name "cancelled", so the two sets of names are not interchangeable.
QString enumName(AnalysisRunStanding standing) {
  switch (standing) {
    case AnalysisRunStanding::going: return QStringLiteral("going");
    case AnalysisRunStanding::finished: return QStringLiteral("finished");
    case AnalysisRunStanding::stoppedByUser: return QStringLiteral("stoppedByUser");
    case AnalysisRunStanding::stoppedAtLimit: return QStringLiteral("stoppedAtLimit");
    case AnalysisRunStanding::interrupted: return QStringLiteral("interrupted");
    case AnalysisRunStanding::failed: return QStringLiteral("failed");
    case AnalysisRunStanding::reverted: return QStringLiteral("reverted");
  }
  return {};
}

// The prefix separates names both enums share: "finished" becomes "AnalysisRunState.finished" here
// and "AnalysisRunStanding.finished" below.
QString enumText(AnalysisRunState state) { return QStringLiteral("AnalysisRunState.") + enumName(state); }
QString enumText(AnalysisRunStanding standing) { return QStringLiteral("AnalysisRunStanding.") + enumName(standing); }

} // namespace corvane
