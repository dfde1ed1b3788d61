/*
 * Points a map's runs at a new project folder, either one given directly or one the user picks
 * first. The store is written before the folder is published and the banner refreshed, so if the
 * write throws, neither is told.
 */
#include "analysis/runs/actions/analysis_actions.h"

#include "analysis/engine/project/project_readiness.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "storage/store/app_database.h"

namespace corvane {

// An empty optional means the folder was changed; a text is the refusal. Both checks come before
// the write, so a refusal changes nothing.
QCoro::Task<std::optional<QString>> AnalysisActions::relinkProjectFolder(QString mapId, QString folder) {
  if (!AnalysisJournal(*services_.database).latestRun(mapId)) co_return action_text::noAnalysis;
  if (!isFolderOnThisComputer(*services_.fileSystem, folder, QStringLiteral("[analysis] a new project location could not be looked at")))
    co_return action_text::notAFolder;

  // Every run of the map, on every sheet and under every lens, names the new folder.
  const int runs = services_.database->connection().write(QStringLiteral("UPDATE analysis_runs SET root_path = ? WHERE map_id = ?"),
                                                          {folder, mapId},
                                                          sql::TableChange{QStringLiteral("analysis_runs"), sql::ChangeKind::update});
  Log::debug(QStringLiteral("[analysis] the project of a map was pointed at its new location"),
             LogFields{CountLogField(QStringLiteral("runs"), runs)});
  publishProjectFolder(mapId, folder);
  refreshBanner(mapId);
  co_return std::nullopt;
}

// Has three results: no value after a successful relink, a default QString when nothing was
// picked, and otherwise the refusal. Callers must tell the last two apart, as both hold a value.
QCoro::Task<std::optional<QString>> pickAndRelinkFolder(AnalysisActions& actions, QString mapId) {
  QCoro::Task<std::optional<QString>> picking = actions.pickFolder();
  const std::optional<QString> picked = co_await picking;
  // Trimming serves this test only; the path is passed on exactly as it was picked.
  if (!picked || picked->trimmed().isEmpty()) co_return QString();
  QCoro::Task<std::optional<QString>> relinking = actions.relinkProjectFolder(mapId, *picked);
  std::optional<QString> refusal = co_await relinking;
  co_return refusal;
}

} // namespace corvane
