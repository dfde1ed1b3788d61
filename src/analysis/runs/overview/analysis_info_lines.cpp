/*
 * Gathers what is known of a map's analysis and words it as the lines of the map info section.
 * readAnalysisInfo collects the overview, the run summary and the unreached folders, and opens the
 * journal only when the held engine is not on the map. analysisInfoLines then turns that data into
 * text without reading anything more, so a caller can word the same info again with another path
 * setting.
 */
#include "analysis/runs/overview/analysis_info_lines.h"

#include "analysis/engine/run/analysis_run_engine.h"
#include "analysis/runs/formats/folder_name.h"
#include "analysis/runs/formats/number_formats.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/status/run_banner_lines.h"
#include "analysis/runs/status/stop_reason_texts.h"
#include "app/log/time_text.h"

#include <QStringList>

namespace corvane {

namespace {

constexpr int kListedFolders = 3;

// Only exactly 1 takes the singular; zero takes the plural.
QString fileCount(qint64 count) {
  return count == 1 ? QStringLiteral("1 file") : groupThousands(count) + QStringLiteral(" files");
}

// The unreached folders of the held engine's finished run of the map, when it holds one.
std::optional<QList<UnexploredFolderEntry>> heldRunUnreached(const CurrentAnalysis& current, const QString& mapId) {
  // The cast gives null both when no engine is held and when the held one is of another class;
  // either way the caller falls back to the journal.
  auto* engine = qobject_cast<AnalysisRunEngine*>(current.engine());
  if (!engine || engine->mapId() != mapId) return std::nullopt;
  const std::optional<RunOutcome>& outcome = engine->progress().progress().outcome;
  // An engine on this map without an outcome yet gives an empty list, not none, so
  // readAnalysisInfo leaves the journal alone and no unreached folders are shown.
  return outcome ? outcome->unexplored : QList<UnexploredFolderEntry>();
}

} // namespace

QString runStandingText(AnalysisRunStanding standing, std::optional<AnalysisStopReason> stopReason) {
  switch (standing) {
    case AnalysisRunStanding::going: return QStringLiteral("going now");
    case AnalysisRunStanding::finished: return QStringLiteral("finished");
    case AnalysisRunStanding::stoppedByUser: return QStringLiteral("stopped");
    case AnalysisRunStanding::stoppedAtLimit:
      // A limit stop that carries no reason is worded as the size limit.
      return QStringLiteral("stopped at ") + stopReasonLabel(stopReason.value_or(AnalysisStopReason::sizeLimit));
    case AnalysisRunStanding::interrupted: return QStringLiteral("interrupted");
    case AnalysisRunStanding::failed: return QStringLiteral("failed");
    case AnalysisRunStanding::reverted: return QStringLiteral("reverted");
  }
  // Reached only by a value outside the enumerators above.
  return QStringLiteral("interrupted");
}

std::optional<QString> unreachedFoldersLine(const QList<UnexploredFolderEntry>& folders) {
  if (folders.isEmpty()) return std::nullopt;
  QStringList listed;
  // With five folders this lists indexes 0 to 2 and the line ends in " and 2 more."; with exactly
  // three there is no tail.
  for (qsizetype i = 0; i < std::min<qsizetype>(folders.size(), kListedFolders); ++i)
    listed << folders[i].path + QStringLiteral(" (") + fileCount(folders[i].sourceFiles) + QStringLiteral(")");
  QString line = QStringLiteral("Not reached: ") + listed.join(QStringLiteral(", "));
  if (folders.size() > kListedFolders)
    line += QStringLiteral(" and ") + groupThousands(folders.size() - kListedFolders) + QStringLiteral(" more");
  return line + QStringLiteral(".");
}

AnalysisInfoLines analysisInfoLines(const AnalysisInfo& info, bool showFullPath, const QLocale& locale) {
  // Folder, model and date are those of the newest run, while the lenses are taken from the
  // overview as a whole.
  const AnalysisRun& newest = info.overview.latestRun;
  AnalysisInfoLines lines;
  lines.folder = QStringLiteral("Folder: ") + (showFullPath ? newest.rootPath : folderBaseName(newest.rootPath));
  const QStringList lenses = analysedLensLabels(info.overview);
  lines.lenses = QStringLiteral("Lenses: ") +
                 (lenses.isEmpty() ? QStringLiteral("none: the analysis was reverted") : lenses.join(QStringLiteral(", ")));
  lines.model = QStringLiteral("Model: ") + newest.modelId;
  // Converted to local time before the date is cut out: a run started at 23:30 UTC shows the next
  // day in a zone one hour ahead.
  lines.lastRun = QStringLiteral("Last analysed: ") + abbreviatedDate(newest.startedAt.toLocalTime().date(), locale);
  // Without a summary the line ends at the date and the node line stays absent.
  if (info.summary) {
    lines.lastRun += QStringLiteral(" \u00B7 ") + runStandingText(info.summary->standing, info.summary->run.stopReason);
    lines.nodes = QStringLiteral("Nodes from that run: ") + groupThousands(info.summary->nodeCount);
  }
  if (const int stale = info.overview.staleNodeCount; stale > 0)
    lines.stale = formatNodeCount(stale) + QStringLiteral(" no longer found in the project ") +
                  (stale == 1 ? QStringLiteral("is") : QStringLiteral("are")) + QStringLiteral(" kept and marked.");
  lines.unreached = unreachedFoldersLine(info.unreached);
  return lines;
}

std::optional<AnalysisInfo> readAnalysisInfo(AppDatabase& database, const CurrentAnalysis& current,
                                             const std::optional<MapAnalysisOverview>& overview,
                                             const std::optional<AnalysisRunSummary>& summary) {
  if (!overview) return std::nullopt;
  AnalysisInfo info{*overview, summary, {}};
  if (auto held = heldRunUnreached(current, overview->mapId)) {
    info.unreached = std::move(*held);
  } else {
    AnalysisJournal journal(database);
    // A run without such an event leaves the list empty, which later yields no line.
    if (const auto event = journal.lastEventOfKinds(overview->latestRun.id, {run_event_kind::unexplored}))
      info.unreached = unexploredFoldersOf(*event);
  }
  return info;
}

} // namespace corvane
