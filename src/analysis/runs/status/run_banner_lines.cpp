/*
 * Turns a run's summary into the banner's headline, detail and resume tooltip: the standing picks
 * the headline, and the stop reason decides whether a larger limit is mentioned.
 */
#include "analysis/runs/status/run_banner_lines.h"

#include "analysis/runs/formats/folder_name.h"
#include "analysis/runs/formats/number_formats.h"
#include "analysis/runs/status/stop_reason_texts.h"


namespace corvane {

RunBannerLines runBannerLines(const AnalysisRunSummary& summary) {
  const QString name = folderBaseName(summary.run.rootPath);
  const std::optional<AnalysisStopReason> reason = summary.run.stopReason;
  RunBannerLines lines;
  switch (summary.standing) {
    case AnalysisRunStanding::interrupted:
      lines.headline = QStringLiteral("The analysis of ") + name + QStringLiteral(" was interrupted.");
      break;
    case AnalysisRunStanding::stoppedAtLimit:
      // A run without a recorded reason is worded as stopped at the size limit.
      lines.headline = QStringLiteral("The analysis of ") + name + QStringLiteral(" stopped at ") +
                       stopReasonLabel(reason.value_or(AnalysisStopReason::sizeLimit)) + QStringLiteral(".");
      break;
    default:
      lines.headline = QStringLiteral("The analysis of ") + name + QStringLiteral(" was stopped.");
      break;
  }
  // An absent reason compares unequal, so the larger limit is mentioned only when the read limit
  // is recorded, whatever the standing.
  const bool readLimit = reason == AnalysisStopReason::readLimit;
  // With 3 open nodes the second part reads "3 still to look into"; with 0 it says that nothing is
  // left.
  QStringList detail{formatNodeCount(summary.nodeCount) + QStringLiteral(" so far"),
                     summary.openNodeCount == 0 ? QStringLiteral("nothing left to look into")
                                                : QString::number(summary.openNodeCount) + QStringLiteral(" still to look into")};
  if (readLimit) detail << QStringLiteral("Resume carries on with a larger limit");
  lines.detail = detail.join(QStringLiteral(" · "));
  lines.resumeTooltip = readLimit ? QStringLiteral("Resume with a larger limit") : QStringLiteral("Resume");
  return lines;
}

} // namespace corvane
