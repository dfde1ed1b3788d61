#pragma once

#include "ai/providers/jobs/ai_job.h"
#include "ai/providers/reach/endpoint_reach.h"
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/project/analysis_model_check.h"
#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/runs/setup/maps_made_from_folder.h"
#include "settings/ai_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace corvane {

// The runtime set-up that the model row started: held while the set-up card is shown.
struct ModelSetupRecord {
  QString endpoint;
  QString runtimeId;
  QString model;
  bool operator==(const ModelSetupRecord&) const = default;
};

// What the folder summary card shows: the scan still runs, a refusal's reason code ("empty",
// "folder"...), or what the scan found.
struct FolderSummaryReading {
  bool operator==(const FolderSummaryReading&) const = default;
};
using FolderSummaryContent = std::variant<FolderSummaryReading, FolderScanRefused, FolderScanData>;

// Everything the dialog shows, computed whole by one rebuild of its state. The widgets read it and
// call the state's operations; they keep nothing of their own.
struct AnalyseProjectDialogView {
  // --- the choices as they stand
  std::optional<QString> folder;  // the chosen folder (the field's own path is the field state's)
  AnalysisLens lens = AnalysisLens::architecture;
  AnalysisDepth depth = AnalysisDepth::standard;  // as chosen; the depth row shows effectiveDepth
  QString mapLanguage;
  bool starting = false;  // a start or an action on an existing map runs

  // --- the model
  AnalysisModelRowState modelRow;      // the model row, windowTooSmall when the check refused the window
  std::optional<AiSettings> usableSettings;  // none while the row stops before asking the runtime
  std::optional<AnalysisModelCheck> check;   // the model check over the project folder, with usable settings
  std::optional<AiJobBlocker> blocker;       // the job that holds the model ("AiJobBlockerBanner"), if any

  // --- what stands in the way, in the order shown ("ca_blocked_reason")
  QStringList blockingReasons;

  // --- the action bar (absent while a set-up record is held)
  bool actionBarShown = true;
  bool analyseEnabled = false;  // "ca_btn_analyse"
  QString analyseLabel;         // "Analyse", or "Starting…" while a start runs
  bool stopShown = false;       // "ca_btn_stop_start": a start's token is held and not yet stopped

  // --- the body's pieces, top to bottom
  bool summaryShown = false;  // "ca_repo_summary": a folder is chosen
  FolderSummaryContent summary;  // what the summary card shows while summaryShown
  bool subprojectsShown = false;  // "ca_subproject_list": the whole folder's scan lists sub-projects
  std::vector<Subproject> subprojects;  // those of the whole folder, largest first
  int wholeFolderSourceFiles = 0;       // the whole folder's source files, for "The whole folder"
  std::optional<Subproject> subproject;  // the chosen one; none: the whole folder
  bool existingMapShown = false;  // "ca_existing_map_notice": existing maps and no separate map chosen
  std::optional<FolderMapEntry> existingMap;  // the newest map made from the folder
  int furtherMaps = 0;                       // how many more maps were made from it
  bool privacyNoticeShown = false;  // the endpoint privacy notice: there are usable settings
  EndpointReach endpointReach = EndpointReach::loopback;  // of the usable settings' base URL
  QString providerLabel;                                  // the usable settings' provider's label
  std::optional<QString> estimate;  // "ca_budget_summary": a scan summary is there; announced on change
  bool reasonsShown = false;  // "ca_blocked_reason" rows and the blocker banner: reasons or a blocker
  std::optional<QString> startProblem;  // "ca_start_problem", error colour; announced on change

  // --- the frame
  std::optional<ModelSetupRecord> setupRecord;  // held: the set-up card replaces the form and the action bar
  bool closeShown = true;   // the title bar's Close: no model set-up runs
  bool dismissable = true;  // Escape and the system back action close the dialog
};

// The blocking reasons' own texts.
namespace dialog_text {
inline const QString chooseFolder = QStringLiteral("Choose a project folder.");
inline const QString stillReading = QStringLiteral("Still reading the folder\u2026");
inline const QString folderHasMap = QStringLiteral("This folder already has a map: choose above what to do with it.");
inline const QString analyse = QStringLiteral("Analyse");
inline const QString starting = QStringLiteral("Starting\u2026");
inline const QString analyseSubject = QStringLiteral("analyse a project");
} // namespace dialog_text

} // namespace corvane
