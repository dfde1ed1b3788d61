/*
 * Builds the closure that opens an extend-from-code dialog and, inside it, a second one that
 * assembles the dialog's services for the map, node and sheet it is handed. Both closures hold
 * copies of the app services, so the raw pointers in them must outlive the opener and the dialogs
 * it opens. Once an answer is applied, its batch is marked first and the index is refreshed in the
 * background.
 */
#include "analysis/runs/extend/ui/extend_from_code_opener.h"

#include "ai/map/apply/ai_batch_push.h"
#include "ai/map/apply/edit_batch.h"
#include "analysis/engine/index/analysis_indexer.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/extend/ui/extend_from_code_dialog.h"
#include "analysis/runs/formats/folder_name.h"
#include "app/log/fire_and_forget.h"
#include "model/commands/undo_histories.h"
#include "model/node_measurer.h"

namespace corvane {

namespace {

// Takes the map id by value, since a reference could dangle once the coroutine outlives the
// callback that started it.
QCoro::Task<> indexAgain(AnalysisIndexer* indexer, QString mapId) {
  QCoro::Task<AnalysisIndexResult> indexing = indexer->indexMap(std::move(mapId));
  co_await indexing;
}

ExtendFromCodeDialogServices dialogServices(const ExtendFromCodeAppServices& app, const QString& mapId,
                                            const QString& nodeId, const QString& sheetId) {
  ExtendFromCodeDialogServices services;
  services.jobs = app.jobs;
  AnalysisActions* actions = app.actions;
  // Must be set: history(mapId) is fetched while the services are built, not at Accept.
  UndoHistories* histories = app.expansion.histories;
  // Read at Accept: the written nodes get the boxes the sheet's canvas draws them in then.
  services.prepare = manualExpansionPrepare(
      app.expansion, mapId, nodeId, sheetId,
      [layout = app.sheetLayout, mapId, sheetId] { return layout ? layout(mapId, sheetId) : NodeMeasurer(); }, &histories->history(mapId));
  services.projectFolderName = [actions, mapId] {
    // Starts a lookup only while the folder is unknown, then reads again; the name stays empty if
    // there is still no folder at that moment.
    if (!actions->projectFolderOfMap().folder(mapId)) actions->lookUpProjectFolder(mapId);
    const std::optional<QString> folder = actions->projectFolderOfMap().folder(mapId);
    return folder ? folderBaseName(*folder) : QString();
  };
  services.relocateFolder = [actions, mapId] { return pickAndRelinkFolder(*actions, mapId); };
  services.runDiagnostics = app.runDiagnostics;
  services.applied = [histories, indexer = app.indexer, mapId](const EditBatchOutcome& outcome) {
    markAiBatch(histories->aiChangeMarkers(), mapId, outcome.batch, outcome.marks);
    // Without an indexer the answer is still marked, but the map isn't indexed again.
    if (indexer) fireAndForget(indexAgain(indexer, mapId));
  };
  return services;
}

} // namespace

ExtendFromCodeRegistry::Opener extendFromCodeOpener(ExtendFromCodeAppServices services) {
  return [services](QWidget* context, const MapDocument& document, const MapNode& node, const QString& sheetId) {
    ExtendFromCodeOpenServices open;
    open.aiSettings = services.expansion.aiSettings;
    open.dialog = [services](const MapDocument& map, const MapNode& shown, const QString& sheet) {
      return dialogServices(services, map.id, shown.id, sheet);
    };
    return openExtendFromCodeDialog(std::move(open), context, document, node, sheetId);
  };
}

} // namespace corvane
