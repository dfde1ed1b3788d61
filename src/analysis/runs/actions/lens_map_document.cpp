/*
 * Builds the one-sheet map that a new run starts on and answers whether a map already has a given
 * lens. The document is made purely in memory from the ids in its parts; a first analysis inserts
 * it whole, while an added lens takes only its sheet and root. Nothing here makes an id or reads
 * the clock, so the caller's plan decides both.
 */
#include "analysis/runs/actions/lens_map_document.h"

#include "analysis/engine/run/run_request.h"
#include "model/reserved_attributes.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/stamped_upserts.h"
#include "view/canvas/analysis_marks.h"

namespace corvane {

namespace {

// Twelve distinct colours, one per branch of the root.
const QStringList kBranchColours{"#D32F2F", "#1976D2", "#2E7D32", "#F57C00", "#7B1FA2", "#00838F",
                                 "#C2185B", "#5D4037", "#0288D1", "#689F38", "#E64A19", "#512DA8"};

} // namespace

// For a project named Shop the title is Shop, a dash and the lens label, while the root's text is
// only Shop.
MapDocument buildLensMapDocument(const LensMapParts& parts) {
  const LensInfo& lens = lensInfo(parts.lens);
  MapDocument document;
  document.id = parts.mapId;
  document.title = parts.projectName + QStringLiteral(" \u2014 ") + lens.label;
  document.sourceFormat = SourceFormat::native;
  document.createdAt = parts.time;
  document.modifiedAt = parts.time;
  document.displayOptions.edgeColorConfiguration = kBranchColours;
  // Sheet and root refer to each other, through `rootNodeId` here and `sheetId` below, so both ids
  // must come from the same parts.
  document.sheets << MapSheet{.id = parts.sheetId, .mapId = parts.mapId, .title = lens.label, .rootNodeId = parts.rootNodeId,
                              .displayOrder = 0};

  MapNode root;
  root.id = parts.rootNodeId;
  root.mapId = parts.mapId;
  root.sheetId = parts.sheetId;
  root.text = parts.projectName;
  root.createdAt = parts.time;
  root.modifiedAt = parts.time;
  // These attributes tie the root to its run. They must match the run's request, which takes its
  // key and id from the same plan.
  root.attributes = setReservedAttributes({}, {{analysis_attribute::key, parts.rootKey},
                                               {analysis_attribute::runId, parts.runId},
                                               {analysis_attribute::runAt, analysisTimestamp(parts.time)}});
  document.nodes << root;
  return document;
}

// The lens is compared by its enum name, the form in which a new run's request carries it. A run
// without a sheet id covers nothing.
bool runCoversLens(const AnalysisRun& run, AnalysisLens lens, const QSet<QString>& sheetIds) {
  return run.perspective == enumName(lens) && run.sheetId && sheetIds.contains(*run.sheetId);
}

QString lensTakenNote(AnalysisLens lens) {
  return QStringLiteral("This map already has a sheet for ") + lensInfo(lens).label + QStringLiteral(". Analyse that one again instead.");
}

void createLensSheet(AppDatabase& database, const MapSheet& sheet) { store::upsertStamped(database.connection(), QList{sheet.toRow()}); }

} // namespace corvane
