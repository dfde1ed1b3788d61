/*
 * Builds the row that tells the user which model an analysis will use and what, if anything,
 * stands in its way. The checks run in a fixed order: settings still loading, a provider without
 * an analysis model, no answer yet about the model, then the answer itself. Headline, note and
 * effective settings are filled in before the answer is looked at, so the later returns share them
 * and add only the problem, its detail and the actions.
 */
#include "analysis/engine/setup/analysis_model_row.h"

#include "ai/providers/provider_catalogue.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/engine/setup/analysis_models.h"
#include "runtimes/model_catalogue.h"
#include "settings/ai/local_model_choice.h"

namespace corvane {
namespace {

using Action = AnalysisModelAction;
using Problem = AnalysisModelProblem;

// Compared with the text that endpointHostLabel returns, so the two must stay worded alike;
// otherwise a local runtime is described as a remote one.
constexpr char16_t kThisComputer[] = u"this computer";

// Falls back to the model id when the catalogue has no entry for it, so the note still names the
// chat model.
QString displayNameOf(const QString& runtimeId, const QString& model) {
  const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(runtimeId, model);
  return entry ? entry->displayName : model;
}

// The row for a provider that has no analysis model: a hosted service, a custom endpoint or nothing set up.
AnalysisModelRowState noAnalysisModel(const AiSettings& settings) {
  // Ends the detail text of all three cases below, so each of them has to break off where this
  // phrase can follow.
  const QString needs = analysisModelRequirement() + QStringLiteral(": choose ") + analysisRuntimeNames() + QStringLiteral(" in Settings.");
  AnalysisModelRowState row{.actions = {Action::openSettings}, .effectiveSettings = settings};
  // The hosted check comes first, so a hosted provider is named as such even if an address or a
  // model is filled in as well.
  if (isHostedProvider(settings.providerId)) {
    row.headline = QStringLiteral("No model for analysis: Settings uses ") + providerPresetById(settings.providerId).label;
    row.problem = Problem::hostedProvider;
    row.detail = QStringLiteral("Codebase analysis runs on a model you host yourself, not on a hosted service. It needs ") + needs;
  } else if (!settings.baseUrl.trimmed().isEmpty() || !settings.model.trimmed().isEmpty()) {
    row.headline = QStringLiteral("No model for analysis: Settings uses a custom endpoint");
    row.problem = Problem::unsupportedProvider;
    row.detail = QStringLiteral("A custom endpoint is not supported for analysis yet. It needs ") + needs;
  } else {
    // An address and a model that hold nothing but spaces also end up here, since both are trimmed
    // before the test.
    row.headline = QStringLiteral("AI is not set up");
    row.problem = Problem::notConfigured;
    row.detail = QStringLiteral("AI is not set up yet. Codebase analysis needs ") + needs;
  }
  return row;
}

} // namespace

QString enumName(AnalysisModelPresence presence) {
  switch (presence) {
    case AnalysisModelPresence::present: return QStringLiteral("present");
    case AnalysisModelPresence::missing: return QStringLiteral("missing");
    case AnalysisModelPresence::unreachable: return QStringLiteral("unreachable");
  }
  return {};
}

QString enumName(AnalysisModelProblem problem) {
  switch (problem) {
    case Problem::settingsLoading: return QStringLiteral("settingsLoading");
    case Problem::checking: return QStringLiteral("checking");
    case Problem::downloading: return QStringLiteral("downloading");
    case Problem::notConfigured: return QStringLiteral("notConfigured");
    case Problem::hostedProvider: return QStringLiteral("hostedProvider");
    case Problem::unsupportedProvider: return QStringLiteral("unsupportedProvider");
    case Problem::notInstalled: return QStringLiteral("notInstalled");
    case Problem::unreachable: return QStringLiteral("unreachable");
    case Problem::windowTooSmall: return QStringLiteral("windowTooSmall");
  }
  return {};
}

QString enumName(AnalysisModelAction action) {
  switch (action) {
    case Action::getModel: return QStringLiteral("getModel");
    case Action::checkAgain: return QStringLiteral("checkAgain");
    case Action::showDownloads: return QStringLiteral("showDownloads");
    case Action::openSettings: return QStringLiteral("openSettings");
  }
  return {};
}

AnalysisModelRowState analysisModelStatus(const AiSettings& settings, std::optional<AnalysisModelPresence> presence,
                                          const std::optional<QString>& windowRefusal,
                                          std::optional<ModelDownloadStatus> download) {
  // Until the settings are loaded, their provider and model cannot be judged, so this comes before
  // any other check.
  if (!settings.loaded)
    return {.headline = QStringLiteral("Reading the AI settings\u2026"),
            .problem = Problem::settingsLoading,
            .detail = QStringLiteral("Still reading the AI settings\u2026"),
            .effectiveSettings = settings};
  const QString& runtimeId = settings.providerId;
  const std::optional<QString> analysisModel = defaultAnalysisModel(runtimeId);
  // From here on a model id is certain, and the code below dereferences it without asking again.
  if (!analysisModel) return noAnalysisModel(settings);

  // The catalogue may lack this model; its id then serves as the name, and no download size can be
  // shown.
  const std::optional<RecommendedModel> entry = runtimes::findRecommendedModel(runtimeId, *analysisModel);
  const QString modelName = entry ? entry->displayName : *analysisModel;
  const QString runtimeName = providerPresetById(runtimeId).label;
  const QString baseUrl = effectiveBaseUrl(settings);
  const QString host = endpointHostLabel(baseUrl);
  const bool onThisComputer = host == kThisComputer;

  AnalysisModelRowState row;
  row.headline = modelName + QStringLiteral(" on ") + runtimeName + QStringLiteral(" \u00b7 ") + host;
  // The analysis model is put into a copy, so the settings passed in, and with them the chat
  // model, stay as they are.
  row.effectiveSettings = settings.model == *analysisModel ? settings : settings.copyWith({.model = *analysisModel});
  // The id is trimmed here but not in the comparison above: a chat model that differs from the
  // analysis model only by outer spaces gets a copy of the settings but no note.
  if (const QString chatModel = settings.model.trimmed(); !chatModel.isEmpty() && chatModel != *analysisModel)
    row.note = QStringLiteral("Your chat model stays ") + displayNameOf(runtimeId, chatModel) +
               QStringLiteral("; only the analysis uses ") + modelName + QStringLiteral(".");
  // An empty optional equals neither status, so a download that was never started counts as
  // inactive.
  const bool downloadActive = download == ModelDownloadStatus::queued || download == ModelDownloadStatus::running;
  // Worked out once for both the unreachable and the missing case, where it decides between
  // offering the set-up and telling the user what to do by hand.
  const bool setUpPossible =
      shouldProvisionModel(downloadsAllowedHere(runtimeId, baseUrl), downloadActive, false, entry.has_value(), runtimeId);

  // Must come before the switch, which dereferences the presence. The row offers no action while
  // the answer is pending.
  if (!presence) {
    row.problem = Problem::checking;
    row.detail = QStringLiteral("Checking ") + runtimeName + QStringLiteral(" for ") + modelName + QStringLiteral("\u2026");
    return row;
  }
  switch (*presence) {
    case AnalysisModelPresence::unreachable:
      row.problem = Problem::unreachable;
      // Both conditions are needed: a runtime on another computer gets the advice below, even if a
      // set-up would be possible.
      if (onThisComputer && setUpPossible) {
        row.detail = runtimeName + QStringLiteral(" is not answering on this computer.");
        row.actions = {Action::getModel, Action::checkAgain};
        row.actionLabel = QStringLiteral("Set up ") + runtimeName;
      } else {
        // The advice depends on the host: a local runtime only has to be started, while for a
        // remote one the address may also be wrong, so the text names it.
        row.detail = onThisComputer ? runtimeName + QStringLiteral(" is not answering on this computer. Start it, then check again.")
                                    : runtimeName + QStringLiteral(" is not answering at ") + host +
                                          QStringLiteral(". Start it there, or change the address in Settings.");
        row.actions = {Action::checkAgain, Action::openSettings};
      }
      return row;
    case AnalysisModelPresence::missing:
      // Tested before the set-up offer, so a queued or running download leads to the list of
      // downloads and not to a second request for the same model.
      if (downloadActive) {
        row.problem = Problem::downloading;
        row.detail = modelName + QStringLiteral(" is downloading. Analyse becomes available when it has arrived.");
        row.actions = {Action::showDownloads};
      } else if (setUpPossible) {
        row.problem = Problem::notInstalled;
        row.detail = modelName + QStringLiteral(" is not installed on ") + runtimeName + QStringLiteral(" yet.");
        row.actions = {Action::getModel};
        // The size is left out of the caption when there is no catalogue entry or its size is not
        // above 0; 17,700,000,000 bytes give "Get the model (17.7 GB)".
        const std::optional<QString> size = formatMemorySize(entry ? std::optional<std::int64_t>(entry->sizeBytes) : std::nullopt);
        row.actionLabel = size ? QStringLiteral("Get the model (") + *size + QStringLiteral(")") : QStringLiteral("Get the model");
      } else {
        // The same problem as above but with other actions, because here the user has to fetch the
        // model on the host that runs it.
        row.problem = Problem::notInstalled;
        row.detail = modelName + QStringLiteral(" is not installed on ") + runtimeName + QStringLiteral(" at ") + host +
                     QStringLiteral(". Download it in ") + runtimeName + QStringLiteral(" on that computer, then check again.");
        row.actions = {Action::checkAgain, Action::openSettings};
      }
      return row;
    case AnalysisModelPresence::present:
      // The refusal matters only for a model that is present. Without one the problem stays empty,
      // which marks the row as ready.
      if (windowRefusal) {
        row.problem = Problem::windowTooSmall;
        row.detail = *windowRefusal;
      }
      return row;
  }
  return row;
}

} // namespace corvane
