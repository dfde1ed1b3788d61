#pragma once

#include "ai/providers/limits/context_limit.h"
#include "analysis/engine/project/analysis_project.h"
#include "settings/ai_settings.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// Either a refusal with the sentence the user reads, or the set-up of a run.
struct AnalysisModelCheck {
  std::optional<QString> refusal;
  std::shared_ptr<AnalysisProject> project;
  bool ready() const { return project != nullptr; }
};

// Whether the settings' model may analyse a codebase with the window it gets here (the learned
// limit of that provider, endpoint and model), and if so the set-up of a run over `folderPath`.
AnalysisModelCheck checkAnalysisModel(std::shared_ptr<const ProjectFileSystem> fileAccess,
                                      const std::optional<ContextLimit>& learnedLimit, AnalysisLens lens,
                                      const QString& folderPath, const AiSettings& settings);

} // namespace corvane
