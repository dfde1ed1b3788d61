#pragma once

#include "ai/providers/limits/context_limit.h"
#include "analysis/engine/folder/project_file_system.h"
#include "analysis/engine/project/analysis_project.h"
#include "platform/cancel_token.h"
#include "runtimes/local_runtime_driver.h"
#include "settings/ai_settings.h"

#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace corvane {

// Where a run over an analysed project reads and asks.
struct ProjectReadinessServices {
  std::shared_ptr<const ProjectFileSystem> fileSystem;
  runtimes::LocalRuntimeDrivers* runtimeDrivers = nullptr;
  // The learned window of a modelLimitKey, none when nothing was learned.
  std::function<std::optional<ContextLimit>(const QString& key)> learnedLimit;
};

// Whether `path` is a folder on this computer; a look-up that fails counts as no, after the
// debug line `failureLog` with the error.
bool isFolderOnThisComputer(const ProjectFileSystem& fileSystem, const QString& path, const QString& failureLog);

// A project that was read and prepared, and the settings its analysis model runs with.
struct ReadyProject {
  std::shared_ptr<AnalysisProject> project;
  AiSettings settings;
};

// The refusal sentence, or the ready project.
using ProjectReadiness = std::variant<QString, ReadyProject>;

// Whether `model` of the loaded `settings` can analyse `folder` under `lens` here: the runtime
// has it, the window it gets is large enough, and the project reads and prepares under `stop`.
// A stop after any wait, and a problem without a sentence of its own, give `fallback`.
QCoro::Task<ProjectReadiness> readyProjectForRun(ProjectReadinessServices services, AiSettings settings, QString model,
                                                 AnalysisLens lens, QString folder, std::shared_ptr<CancelToken> stop,
                                                 QString fallback);

} // namespace corvane
