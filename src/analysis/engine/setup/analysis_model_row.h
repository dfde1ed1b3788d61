#pragma once

#include "settings/ai/local_model_setup.h"
#include "settings/ai_settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the runtime said about the analysis model; none while it has not answered yet.
enum class AnalysisModelPresence { present, missing, unreachable };
QString enumName(AnalysisModelPresence presence);

enum class AnalysisModelProblem {
  settingsLoading,
  checking,
  downloading,
  notConfigured,
  hostedProvider,
  unsupportedProvider,
  notInstalled,
  unreachable,
  windowTooSmall,
};
QString enumName(AnalysisModelProblem problem);

enum class AnalysisModelAction { getModel, checkAgain, showDownloads, openSettings };
QString enumName(AnalysisModelAction action);

// The model row of the analysis set-up: which model the analysis will use and what stands in its way.
struct AnalysisModelRowState {
  QString headline;
  std::optional<QString> note;
  std::optional<AnalysisModelProblem> problem;  // none: ready
  std::optional<QString> detail;
  QList<AnalysisModelAction> actions;
  std::optional<QString> actionLabel;  // the first action's caption when it is not its usual one
  AiSettings effectiveSettings;        // the settings the analysis runs with
  bool operator==(const AnalysisModelRowState&) const = default;
};

// `windowRefusal` is the model check's refusal for a model that is present; `download` the state
// of the analysis model's download, if one was started.
AnalysisModelRowState analysisModelStatus(const AiSettings& settings, std::optional<AnalysisModelPresence> presence,
                                          const std::optional<QString>& windowRefusal,
                                          std::optional<ModelDownloadStatus> download);

} // namespace corvane
