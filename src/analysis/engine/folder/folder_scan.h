#pragma once

#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/folder/project_survey.h"
#include "analysis/engine/folder/sandbox_limits.h"
#include "analysis/engine/folder/workspace_detection.h"

#include <QString>

#include <atomic>
#include <memory>
#include <variant>

namespace corvane {

// What the set-up dialog shows of a chosen folder.
struct FolderScanData {
  ProjectSurvey survey;
  SandboxLimits limits;  // the limits the survey ran under, which the dialog's summary quotes
  SkipSamples samples;
  std::vector<Subproject> subprojects;
};

struct FolderScanRefused {
  QString reason;  // "empty" or "folder"
};

struct FolderScanCancelled {};

using FolderScanOutcome = std::variant<FolderScanData, FolderScanRefused, FolderScanCancelled>;

// Surveys the folder once, taking the samples of skipped paths in the same walk, and looks for
// sub-projects in what it found. Synchronous: run it on a worker.
FolderScanOutcome scanProjectFolder(const QString& folder, const std::atomic<bool>& stop,
                                    std::shared_ptr<const ProjectFileSystem> fileSystem);

// The user's sentence for why a project cannot be prepared.
QString preparationFailureText(const QString& reason);

// The evidence paths stored on an analysed node: the non-blank strings of a JSON list, as written.
QStringList parseEvidenceList(const QString& text);

} // namespace corvane
