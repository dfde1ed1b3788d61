#pragma once

#include "analysis/engine/project/analysis_project.h"
#include "analysis/engine/setup/analysis_lens.h"
#include "analysis/runs/actions/action_outcome.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace corvane {

class AnalysisActions;

namespace follow_up_text {
inline const QString carryOnFolderMoved =
    QStringLiteral("The project folder is not where it was, so the analysis cannot be carried on. The map stays as it is.");
inline const QString carryOnFallback = QStringLiteral("The analysis could not be carried on. Try again.");
inline const QString againFolderMoved =
    QStringLiteral("The project folder is not where it was, so it cannot be analysed again. The map stays as it is.");
inline const QString againFallback = QStringLiteral("The analysis could not be started. Try again.");
} // namespace follow_up_text

// A project ready for a run that builds on an earlier one, and the settings of the analysis model.
struct FollowUpReady {
  std::shared_ptr<AnalysisProject> project;
  AiSettings settings;
};

using FollowUpCheck = std::variant<ActionRefused, FollowUpReady>;

// Whether a run building on an earlier one can go: the run's folder is still a folder here, the
// configured model can analyse here (the run's own model when one is given), and the project is
// read and prepared under `stop`. Every problem is a refusal with the user's sentence; nothing is
// written. Errors other than the folder look-up reach the caller.
QCoro::Task<FollowUpCheck> checkFollowUpRun(AnalysisActions& actions, std::shared_ptr<CancelToken> stop, QString folderMovedText,
                                            AnalysisLens lens, QString fallbackText, QString projectFolder,
                                            std::optional<QString> runModel = std::nullopt);

// True exactly for the two folder-moved texts, after which the screens offer "Choose the new location…".
bool isFolderMovedMessage(const QString& text);

// The refusal of carrying on a run made with `runModel` while the settings name another model.
QString runModelMismatchMessage(const QString& runModel);

} // namespace corvane
