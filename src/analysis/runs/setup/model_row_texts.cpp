/*
 * Supplies the wording and element keys of the model row, choosing by the action offered or the
 * problem reported. Caption and key switch over the same actions, so a new action needs a case in
 * both.
 */
#include "analysis/runs/setup/model_row_texts.h"

namespace corvane {

QString modelRowCaption() { return QStringLiteral("Model"); }

QString modelActionCaption(AnalysisModelAction action, const std::optional<QString>& getModelLabel) {
  switch (action) {
    // The label replaces the default whenever it is present, even if it is an empty text; the
    // other actions ignore it.
    case AnalysisModelAction::getModel: return getModelLabel.value_or(QStringLiteral("Get the model"));
    case AnalysisModelAction::openSettings: return QStringLiteral("Open Settings");
    case AnalysisModelAction::checkAgain: return QStringLiteral("Check again");
    case AnalysisModelAction::showDownloads: return QStringLiteral("Show downloads");
  }
  return {};
}

QString modelActionKey(AnalysisModelAction action) {
  switch (action) {
    case AnalysisModelAction::getModel: return QStringLiteral("ca_btn_get_model");
    case AnalysisModelAction::openSettings: return QStringLiteral("ca_btn_open_ai_settings");
    case AnalysisModelAction::checkAgain: return QStringLiteral("ca_btn_check_model");
    case AnalysisModelAction::showDownloads: return QStringLiteral("ca_btn_show_downloads");
  }
  return {};
}

bool modelStatusIsWaiting(std::optional<AnalysisModelProblem> problem) {
  // An empty optional equals none of these values, so having no problem counts as not waiting. A
  // problem not listed here is treated as an obstacle.
  return problem == AnalysisModelProblem::settingsLoading || problem == AnalysisModelProblem::checking ||
         problem == AnalysisModelProblem::downloading;
}

QString provisioningCardNote() {
  return QStringLiteral("When this is done you are back at the set-up, with the folder and choices as you left them.");
}

} // namespace corvane
