/*
 * Checks the row that tells a user whether analysis can start, and if not, why and what to do.
 * analysisModelStatus works from the settings, the presence of the model, a refusal about its
 * window and the state of a download; the first table walks through the outcomes in the order in
 * which one reason hides the next. The later tests cover the settings the analysis will really
 * use, the host name in the headline and which pairs of runtime and model are accepted.
 */
#include "analysis/engine/setup/analysis_model_row.h"
#include "analysis/engine/setup/analysis_models.h"

#include "runtimes/model_catalogue.h"
#include "support/loaded_ai_settings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Action = AnalysisModelAction;
using Presence = AnalysisModelPresence;
using Problem = AnalysisModelProblem;

// Shared tail of the texts for providers that cannot analyse; the same requirement is checked by
// itself in the last test.
constexpr auto kNeeds = "Qwen 3.8 (27B) on Ollama or LM Studio: choose Ollama or LM Studio in Settings.";

// An address left out is passed on as an empty string, which the rows below show as this computer.
AiSettings settingsFor(QString providerId, QString model, QString baseUrl = {}) {
  return test::loadedAiSettings(std::move(providerId), std::move(model), std::move(baseUrl));
}

TEST(AnalysisModelRowTest, EveryStateOfTheModelRowHasItsTextsAndActions) {
  struct Case {
    const char* name;
    AiSettings settings;
    // No value means the check has not answered yet, which is a state of its own and not the same
    // as a missing model.
    std::optional<Presence> presence;
    std::optional<QString> windowRefusal;
    std::optional<ModelDownloadStatus> download;
    QString headline;
    std::optional<Problem> problem;
    std::optional<QString> detail;
    QList<Action> actions;
    // Set in the two rows where getModel is offered, as that action needs a wording that fits the
    // case. An empty pair of braces in the table means no value, not an empty text.
    std::optional<QString> actionLabel;
  };
  const QString local = "Qwen 3.8 (27B) on Ollama \u00b7 this computer";
  const QString remoteLmStudio = "Qwen 3.8 (27B) on LM Studio \u00b7 192.168.1.5";
  const QString tooSmall = "The context window this model gets on this computer is too small to analyse a codebase.";
  // Paired with Presence::present in the table, to show that unread settings win over a model that
  // is there.
  AiSettings loading = settingsFor("ollama", "qwen3.8:27b");
  loading.loaded = false;
  // A custom provider counts as not set up when both model and address are blank; either one alone
  // makes it an unsupported endpoint. For an unreachable or missing model the host decides: on
  // this computer the app offers to get it, on a remote host it can only ask the user to act
  // there. A queued or running download takes that offer away, a failed one brings it back. A
  // window refusal matters once the model is present, and its text is shown unchanged.
  const std::vector<Case> cases{
      {"loading", loading, Presence::present, {}, {}, "Reading the AI settings\u2026", Problem::settingsLoading,
       "Still reading the AI settings\u2026", {}, {}},
      {"hosted", settingsFor("anthropic", "claude"), {}, {}, {}, "No model for analysis: Settings uses Claude (Anthropic)",
       Problem::hostedProvider,
       QString("Codebase analysis runs on a model you host yourself, not on a hosted service. It needs ") + kNeeds,
       {Action::openSettings}, {}},
      {"custom endpoint", settingsFor("custom", "", "http://10.0.0.2:8000/v1"), {}, {}, {},
       "No model for analysis: Settings uses a custom endpoint", Problem::unsupportedProvider,
       QString("A custom endpoint is not supported for analysis yet. It needs ") + kNeeds, {Action::openSettings}, {}},
      {"custom model only", settingsFor("custom", " m "), {}, {}, {}, "No model for analysis: Settings uses a custom endpoint",
       Problem::unsupportedProvider, QString("A custom endpoint is not supported for analysis yet. It needs ") + kNeeds,
       {Action::openSettings}, {}},
      {"nothing set up", settingsFor("custom", "  ", " "), {}, {}, {}, "AI is not set up", Problem::notConfigured,
       QString("AI is not set up yet. Codebase analysis needs ") + kNeeds, {Action::openSettings}, {}},
      {"checking", settingsFor("ollama", "qwen3.8:27b"), {}, {}, {}, local, Problem::checking,
       "Checking Ollama for Qwen 3.8 (27B)\u2026", {}, {}},
      {"not answering, can set up", settingsFor("ollama", "qwen3.8:27b"), Presence::unreachable, {}, {}, local,
       Problem::unreachable, "Ollama is not answering on this computer.", {Action::getModel, Action::checkAgain}, "Set up Ollama"},
      {"not answering while downloading", settingsFor("ollama", "qwen3.8:27b"), Presence::unreachable, {},
       ModelDownloadStatus::running, local, Problem::unreachable,
       "Ollama is not answering on this computer. Start it, then check again.", {Action::checkAgain, Action::openSettings}, {}},
      {"not answering remotely", settingsFor("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1"),
       Presence::unreachable, {}, {}, remoteLmStudio, Problem::unreachable,
       "LM Studio is not answering at 192.168.1.5. Start it there, or change the address in Settings.",
       {Action::checkAgain, Action::openSettings}, {}},
      {"downloading", settingsFor("ollama", "qwen3.8:27b"), Presence::missing, {}, ModelDownloadStatus::queued, local,
       Problem::downloading, "Qwen 3.8 (27B) is downloading. Analyse becomes available when it has arrived.",
       {Action::showDownloads}, {}},
      {"not installed, can get it", settingsFor("ollama", "qwen3.8:27b"), Presence::missing, {}, ModelDownloadStatus::failed,
       local, Problem::notInstalled, "Qwen 3.8 (27B) is not installed on Ollama yet.", {Action::getModel},
       "Get the model (17.7 GB)"},
      {"not installed remotely", settingsFor("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1"), Presence::missing,
       {}, {}, remoteLmStudio, Problem::notInstalled,
       "Qwen 3.8 (27B) is not installed on LM Studio at 192.168.1.5. Download it in LM Studio on that computer, then check again.",
       {Action::checkAgain, Action::openSettings}, {}},
      {"window too small", settingsFor("ollama", "qwen3.8:27b"), Presence::present, tooSmall, {}, local,
       Problem::windowTooSmall, tooSmall, {}, {}},
      {"ready", settingsFor("ollama", "qwen3.8:27b"), Presence::present, {}, {}, local, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // The rows run in one loop, so the trace is what tells which of them failed.
    SCOPED_TRACE(c.name);
    const AnalysisModelRowState row = analysisModelStatus(c.settings, c.presence, c.windowRefusal, c.download);
    EXPECT_EQ(row.headline, c.headline);
    EXPECT_EQ(row.problem, c.problem);
    EXPECT_EQ(row.detail, c.detail);
    EXPECT_EQ(row.actions, c.actions);
    EXPECT_EQ(row.actionLabel, c.actionLabel);
  }
}

TEST(AnalysisModelRowTest, TheAnalysisModelReplacesTheChatModelAndSaysSo) {
  // The chat model is shown by its catalogue name, Qwen 2.5 (7B), when the catalogue knows it; the
  // next case falls back to the raw id.
  const AnalysisModelRowState known = analysisModelStatus(settingsFor("ollama", "qwen2.5:7b"), Presence::present, {}, {});
  EXPECT_EQ(known.note, "Your chat model stays Qwen 2.5 (7B); only the analysis uses Qwen 3.8 (27B).");
  EXPECT_EQ(known.effectiveSettings.model, "qwen3.8:27b");
  EXPECT_EQ(known.effectiveSettings.providerId, "ollama");

  // The presence is still unknown here, yet the note and the effective settings are already filled
  // in: they follow from the settings, not from the check.
  const AnalysisModelRowState unknown = analysisModelStatus(settingsFor("lmstudio", "my-own-model"), std::nullopt, {}, {});
  EXPECT_EQ(unknown.note, "Your chat model stays my-own-model; only the analysis uses Qwen 3.8 (27B).");
  EXPECT_EQ(unknown.effectiveSettings.model, "qwen/qwen3.8-27b");

  const AiSettings same = settingsFor("ollama", "qwen3.8:27b");
  const AnalysisModelRowState unchanged = analysisModelStatus(same, Presence::missing, {}, {});
  EXPECT_EQ(unchanged.note, std::nullopt);
  // When the chat model is already the analysis model, the settings pass through unchanged and
  // there is nothing to tell the user.
  EXPECT_EQ(unchanged.effectiveSettings, same);
  // A blank model names no chat model to keep, but the analysis still gets its own.
  const AnalysisModelRowState blank = analysisModelStatus(settingsFor("ollama", " "), Presence::missing, {}, {});
  EXPECT_EQ(blank.note, std::nullopt);
  EXPECT_EQ(blank.effectiveSettings.model, "qwen3.8:27b");
}

TEST(AnalysisModelRowTest, TheHostLabelNamesOnlyARemoteHost) {
  // An empty address and the loopback forms, the bracketed IPv6 one included, count as this
  // computer. For the rest the scheme, port, path and outer spaces are dropped, and an address
  // without a scheme must still give its host.
  const std::vector<std::pair<QString, QString>> cases{
      {"", "this computer"},
      {"http://localhost:11434", "this computer"},
      {"http://127.0.0.1:1234/v1", "this computer"},
      {"http://[::1]:11434", "this computer"},
      {" http://192.168.1.5:11434 ", "192.168.1.5"},
      {"192.168.1.5:11434", "192.168.1.5"},
      {"https://gpu.example.com/v1", "gpu.example.com"},
      {"http://studio.local:1234", "studio.local"},
  };
  for (const auto& [url, label] : cases) EXPECT_EQ(endpointHostLabel(url), label) << url.toStdString();
}

TEST(AnalysisModelRowTest, OnlyProvenSupportedPairsMayAnalyse) {
  EXPECT_EQ(analysisModelRequirement(), "Qwen 3.8 (27B) on Ollama or LM Studio");
  EXPECT_EQ(analysisRuntimeNames(), "Ollama or LM Studio");
  // Acceptance starts from a catalogue entry, so a model the catalogue does not hold arrives as
  // nullopt and is turned down.
  EXPECT_TRUE(isSupportedAnalysisModel(runtimes::findRecommendedModel("ollama", "qwen3.8:27b")));
  EXPECT_TRUE(isSupportedAnalysisModel(runtimes::findRecommendedModel("lmstudio", "qwen/qwen3.8-27b")));
  EXPECT_FALSE(isSupportedAnalysisModel(runtimes::findRecommendedModel("ollama", "qwen2.5:7b")));  // proven, not a pair
  EXPECT_FALSE(isSupportedAnalysisModel(std::nullopt));
  // Taking the value out of the optional requires that the catalogue holds this entry. The copy
  // then changes nothing but the standing, which shows that the right pair alone is not enough.
  RecommendedModel unproven = *runtimes::findRecommendedModel("ollama", "qwen3.8:27b");
  unproven.standing = ToolCallingSupport::unproven;
  EXPECT_FALSE(isSupportedAnalysisModel(unproven));

  // A proven size alone says nothing about the window the model gets, so it yields no value. With
  // a ceiling of 32,768 and 16,384 affordable the answer is 16,384; if just one of these two is
  // known, that one is used.
  EXPECT_EQ(analysisContextWindow(std::nullopt), std::nullopt);
  EXPECT_EQ(analysisContextWindow(ContextLimit{.proven = 4'096}), std::nullopt);
  EXPECT_EQ(analysisContextWindow(ContextLimit{.ceiling = 32'768, .affordable = 16'384}), 16'384);
  EXPECT_EQ(analysisContextWindow(ContextLimit{.ceiling = 32'768}), 32'768);
  EXPECT_EQ(analysisContextWindow(ContextLimit{.affordable = 20'000}), 20'000);
}

} // namespace
} // namespace corvane
