#include "ai_settings_store_fixture.h"
#include "aimed_presets.h"
#include "catalogue_entry.h"

#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/limits/model_list.h"
#include "ai/providers/model_http.h"
#include "platform/http_client.h"
#include "settings/ai/ai_provider_settings_state.h"
#include "settings/data_directory_setting.h"
#include "settings/default_base_urls.h"
#include "support/loopback_http_server.h"

#include <QCoroTimer>

#include <functional>

namespace corvane {
namespace {

using test::catalogueEntry;

using namespace std::chrono_literals;
using test::awaitTask;
using test::waitUntil;

const QString kOllama = QString::fromLatin1(kOllamaDefaultBaseUrl);

class AiProviderSettingsStateTest : public test::AiSettingsStoreFixture {
 protected:
  QList<ProviderPreset> aimedPresets() const { return test::presetsAimedAt(server); }

  std::unique_ptr<AiProviderSettingsState> open(QList<ProviderPreset> presets = providerPresets(), bool testOnOpen = false) {
    AiProviderSettingsServices services;
    services.notifier = notifier.get();
    services.presets = std::move(presets);
    services.catalogue = [this](const QString& runtime) { return catalogue.value(runtime); };
    services.runtimeStatus = {
        [this](QString runtime, QString baseUrl, std::shared_ptr<CancelToken> cancel) -> QCoro::Task<LocalRuntimeFault> {
          statusCalls << QStringLiteral("state ") + runtime + u' ' + baseUrl;
          if (runtimeAsked) co_return co_await runtimeAsked(std::move(cancel));
          co_await QCoro::sleepFor(statusDelay);
          co_return LocalRuntimeFault::none;
        },
        [this](QString, QString, QString model, std::shared_ptr<CancelToken>) -> QCoro::Task<std::optional<LocalModelStatus>> {
          statusCalls << QStringLiteral("model ") + model;
          co_await QCoro::sleepFor(statusDelay);
          co_return LocalModelStatus{model.startsWith(u'q'), 1000};
        }};
    services.listing.tls = server.clientTls();
    services.keys = &app->keys;
    services.credentials = [this]() -> CredentialStore& {
      if (credentialsFail) throw StateError(QStringLiteral("the credential table did not open"));
      return credentials();
    };
    services.dataDirectory = &dataDirectory;
    services.preferences = &app->preferences;
    services.defaultDataDirectory = root.filePath(QStringLiteral("default"));
    services.connectionTest = &connectionTest;
    services.isTopMost = [this] { return topMost; };
    services.showMessage = [this](const QString& text, std::chrono::milliseconds shownFor) { messages << std::pair{text, shownFor}; };
    auto state = std::make_unique<AiProviderSettingsState>(std::move(services));
    state->start(testOnOpen);
    return state;
  }

  // The ways a form stops wanting what it asked: it closes, it goes, or it lists for another
  // provider (consent to OpenAI given).
  static QList<std::pair<const char*, std::function<void(std::unique_ptr<AiProviderSettingsState>&)>>> formEndings() {
    return {
        {"closed", [](auto& state) { state->close(); }},
        {"destroyed", [](auto& state) { state.reset(); }},
        {"listing for another provider", [](auto& state) { state->switchProvider(QStringLiteral("openai")); }},
    };
  }

  // Waits until a listing or status refresh has settled.
  static void settle(AiProviderSettingsState& state) {
    ASSERT_TRUE(waitUntil([&] { return !state.fields().loadingModels; }));
    QCoreApplication::processEvents();
  }

  test::LoopbackHttpServer server{true};
  DataDirectorySetting dataDirectory{app->preferences};
  QStringList statusCalls;
  std::chrono::milliseconds statusDelay{0};
  // When set, the runtime's state is asked through it in place of the fixed answer.
  std::function<QCoro::Task<LocalRuntimeFault>(std::shared_ptr<CancelToken>)> runtimeAsked;
  ConnectionTest connectionTest{{.client = [this] {
    AiCollaborators transport;
    transport.tls = server.clientTls();
    return std::shared_ptr<const AiClient>(buildAiClient(AiSettings::defaults(), transport));
  }}};
  bool topMost = true;
  QList<std::pair<QString, std::chrono::milliseconds>> messages;
};

TEST_F(AiProviderSettingsStateTest, AddressesFollowTheDraftsAndTheAddressTypedBeforeASwitch) {
  struct Case {
    const char* name;
    SettingsMap stored;
    const char* switchTo;
    QString shown;
    QString host;
    QString port;
  };
  const QList<Case> cases = {
      {"a private-network Ollama proposes its host to LM Studio",
       {{"ai_provider_id", "ollama"}, {"ai_base_url", "http://192.168.1.20:11434/v1"}}, "lmstudio",
       QStringLiteral("http://192.168.1.20:1234/v1"), QStringLiteral("192.168.1.20"), QStringLiteral("1234")},
      {"an Ollama draft at a hosted provider's host is ignored",
       {{"ai_provider_id", "openai"}, {"ai_base_url", "https://api.openai.com/v1"},
        {"ai_base_urls", {{"ollama", "https://api.anthropic.com/v1"}}}},
       "ollama", kOllama, QStringLiteral("127.0.0.1"), QStringLiteral("11434")},
      {"an Ollama draft on LM Studio's port moves to Ollama's",
       {{"ai_provider_id", "lmstudio"}, {"ai_base_url", "http://127.0.0.1:1234/v1"},
        {"ai_base_urls", {{"ollama", "http://192.168.1.20:1234/v1"}}}},
       "ollama", QStringLiteral("http://192.168.1.20:11434/v1"), QStringLiteral("192.168.1.20"), QStringLiteral("11434")},
      {"an https address stays whole in the host field", {{"ai_provider_id", "custom"}, {"ai_base_url", "https://llm.example.com/v1"}},
       nullptr, QStringLiteral("https://llm.example.com/v1"), QStringLiteral("https://llm.example.com/v1"), QString()},
  };
  for (const Case& c : cases) {
    store(c.stored);
    awaitTask(makeNotifier().load());
    // A stored custom provider would be replaced at load: show it as the form would meet it.
    if (!c.switchTo) source.set(readStoredAiSettings(c.stored));
    auto state = open();
    if (c.switchTo) state->switchProvider(QString::fromLatin1(c.switchTo));
    EXPECT_EQ(state->fields().baseUrl, c.shown) << c.name;
    EXPECT_EQ(state->fields().host, c.host) << c.name;
    EXPECT_EQ(state->fields().port, c.port) << c.name;
  }
}

TEST_F(AiProviderSettingsStateTest, DraftsSurviveSwitchesAndNeitherSwitchNorChoiceFreesAModel) {
  credentials().put(QStringLiteral("anthropic"), QStringLiteral("apiKey"), QStringLiteral("sk-ant-stored"));
  loadStored();
  auto state = open();
  state->setBaseUrl(QStringLiteral("http://192.168.1.20:11434/v1"));
  state->setModelText(QStringLiteral("llama3.2"));
  state->switchProvider(QStringLiteral("anthropic"));
  EXPECT_EQ(state->fields().apiKey, QStringLiteral("sk-ant-stored")) << "loaded from the credential store";
  state->setApiKey(QStringLiteral("sk-ant-typed"));
  state->setWorkspaceId(QStringLiteral("wrkspc_1"));
  state->switchProvider(QStringLiteral("openai"));
  EXPECT_EQ(state->fields().apiKey, QString());
  state->switchProvider(QStringLiteral("ollama"));
  EXPECT_EQ(state->fields().baseUrl, QStringLiteral("http://192.168.1.20:11434/v1"));
  EXPECT_EQ(state->fields().model, QStringLiteral("llama3.2"));
  state->chooseModel(QStringLiteral("mistral"));
  state->switchProvider(QStringLiteral("anthropic"));
  EXPECT_EQ(state->fields().apiKey, QStringLiteral("sk-ant-typed"));
  EXPECT_EQ(state->fields().workspaceId, QStringLiteral("wrkspc_1"));

  const AiSettings form = state->formSettings();
  EXPECT_EQ(form.providerId, QStringLiteral("anthropic"));
  EXPECT_EQ(form.baseUrl, QStringLiteral("https://api.anthropic.com/v1")) << "hosted providers use their own address";
  EXPECT_EQ(form.baseUrls.value(QStringLiteral("ollama")), QStringLiteral("http://192.168.1.20:11434/v1"));
  EXPECT_EQ(form.modelsByProvider.value(QStringLiteral("ollama")), QStringLiteral("mistral"));
  EXPECT_TRUE(unloads.isEmpty());
  EXPECT_EQ(source.value().providerId, QStringLiteral("ollama")) << "nothing is saved before Save";
}

TEST_F(AiProviderSettingsStateTest, TheCatalogueListsARuntimeAndItsStatusIsAskedInCatalogueOrder) {
  catalogue[QStringLiteral("ollama")] = {catalogueEntry("qwen2.5:7b", ToolCallingSupport::proven, 4), catalogueEntry("llama3.2", ToolCallingSupport::none, 2),
                                         catalogueEntry("qwen3:14b", ToolCallingSupport::proven, 9)};
  store({{"ai_provider_id", "ollama"}, {"ai_model", "my-own-model"}});
  loadStored();
  auto state = open();
  ASSERT_TRUE(waitUntil([&] { return state->fields().modelPresent.size() == 3; }));
  EXPECT_EQ(state->fields().modelList, std::optional<QStringList>({"llama3.2", "qwen3:14b", "qwen2.5:7b", "my-own-model"}))
      << "a model beyond the catalogue is listed last";
  EXPECT_EQ(state->fields().model, QStringLiteral("my-own-model")) << "a model beyond the catalogue stays chosen";
  EXPECT_TRUE(state->fields().notOffered.isEmpty()) << "the catalogue is no server list";
  EXPECT_EQ(statusCalls, (QStringList{QStringLiteral("state ollama ") + kOllama, "model qwen2.5:7b", "model llama3.2", "model qwen3:14b"}));
  EXPECT_EQ(state->fields().modelPresent.value(QStringLiteral("qwen3:14b")), true);
  EXPECT_EQ(state->fields().modelPresent.value(QStringLiteral("llama3.2")), false);
  EXPECT_EQ(state->fields().modelSize.value(QStringLiteral("llama3.2")), 1000);

  // A choice asks about that one model.
  state->chooseModel(QStringLiteral("llama3.2"));
  ASSERT_TRUE(waitUntil([&] { return statusCalls.size() == 5; }));
  EXPECT_EQ(statusCalls.last(), QStringLiteral("model llama3.2"));
  EXPECT_TRUE(unloads.isEmpty()) << "a choice frees no model";
}

TEST_F(AiProviderSettingsStateTest, AnswersArrivingAfterASwitchAreDropped) {
  catalogue[QStringLiteral("ollama")] = {catalogueEntry("qwen2.5:7b", ToolCallingSupport::proven, 4)};
  statusDelay = 50ms;
  loadStored();
  auto state = open(aimedPresets());
  state->switchProvider(QStringLiteral("lmstudio"));
  QCoro::waitFor(QCoro::sleepFor(150ms));
  EXPECT_TRUE(state->fields().modelPresent.isEmpty());
  EXPECT_FALSE(state->fields().runtimeState.has_value());

  server.respond("/v1/models", {.body = R"({"data":[{"id":"gpt-4o"}]})", .headerDelay = 100ms});
  state->addCloudConsent(QStringLiteral("openai"));
  state->switchProvider(QStringLiteral("openai"));
  ASSERT_TRUE(state->fields().loadingModels);
  state->switchProvider(QStringLiteral("lmstudio"));
  QCoro::waitFor(QCoro::sleepFor(200ms));
  EXPECT_FALSE(state->fields().modelList.has_value()) << "LM Studio has no listing of OpenAI's";
}

// A server that takes the request and never answers would otherwise hold the listing, its
// connection and its network thread open until the receive limit, past the form's life.
TEST_F(AiProviderSettingsStateTest, AnUnansweredListingIsCancelledWhenTheFormClosesGoesOrListsAgain) {
  server.respond("/v1/models", {.silent = true});
  loadStored();
  for (const auto& [name, end] : formEndings()) {
    const qsizetype requestsBefore = server.requests().size();
    const int closedBefore = server.earlyCloses();
    auto state = open(aimedPresets());
    state->addCloudConsent(QStringLiteral("openai"));
    state->switchProvider(QStringLiteral("anthropic"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == requestsBefore + 1; })) << name;
    end(state);
    // Well within the listing's own ten seconds of waiting for an answer.
    EXPECT_TRUE(waitUntil([&] { return server.earlyCloses() == closedBefore + 1; }, 2s)) << name;
    if (!state) continue;
    if (state->isClosed()) {
      EXPECT_TRUE(state->fields().loadingModels) << name << ": a closed form changes nothing";
    } else {
      ASSERT_TRUE(waitUntil([&] { return server.requests().size() == requestsBefore + 2; })) << name;
      EXPECT_TRUE(state->fields().loadingModels) << name << ": the newer listing still runs";
      EXPECT_FALSE(state->fields().modelListError.has_value()) << name << ": a cancelled listing is no failure to show";
    }
  }
}

// The same for a local runtime that takes the status question and never answers: its request
// ends with the form, and the form asks nothing more of it.
TEST_F(AiProviderSettingsStateTest, AnUnansweredRuntimeStatusIsCancelledWhenTheFormClosesGoesOrListsAgain) {
  catalogue[QStringLiteral("ollama")] = {catalogueEntry("qwen2.5:7b", ToolCallingSupport::proven, 4)};
  server.respond("/api/tags", {.silent = true});
  runtimeAsked = [this](std::shared_ptr<CancelToken> cancel) -> QCoro::Task<LocalRuntimeFault> {
    HttpClientOptions options = modelHttpOptions(10s);
    options.tls = server.clientTls();
    HttpClient http(options);
    try {
      co_await http.get(QUrl(server.baseUrl() + QStringLiteral("api/tags")), HttpHeaders{}, std::move(cancel));
    } catch (const HttpClientException&) {
    }
    co_return LocalRuntimeFault::none;
  };
  loadStored();
  for (const auto& [name, end] : formEndings()) {
    statusCalls.clear();
    const qsizetype requestsBefore = server.requests().size();
    const int closedBefore = server.earlyCloses();
    auto state = open(aimedPresets());
    state->addCloudConsent(QStringLiteral("openai"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == requestsBefore + 1; })) << name;
    end(state);
    EXPECT_TRUE(waitUntil([&] { return server.earlyCloses() == closedBefore + 1; }, 2s)) << name;
    QCoreApplication::processEvents();
    EXPECT_EQ(statusCalls.size(), 1) << name << ": no model is asked about after the runtime's state";
    if (state) EXPECT_FALSE(state->fields().runtimeState.has_value()) << name << ": the cancelled answer is not shown";
  }
}

TEST_F(AiProviderSettingsStateTest, AHostedListingCarriesThatProvidersHeadersAndNeverSaves) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"claude-b"},{"id":"claude-a"}]})"});
  loadStored();
  auto state = open(aimedPresets());
  state->switchProvider(QStringLiteral("anthropic"));
  settle(*state);
  state->setApiKey(QStringLiteral(" sk-ant-4711 "));
  state->setWorkspaceId(QStringLiteral("wrkspc_abc"));
  state->setModelText(QStringLiteral("claude-gone"));
  awaitTask(state->fetchModels());
  ASSERT_FALSE(server.requests().isEmpty());
  const test::RecordedRequest& request = server.requests().last();
  EXPECT_EQ(request.header("x-api-key"), "sk-ant-4711");
  EXPECT_EQ(request.header("anthropic-workspace-id"), "wrkspc_abc");
  EXPECT_EQ(state->fields().modelList, std::optional<QStringList>({"claude-a", "claude-b"}));
  EXPECT_EQ(state->fields().model, QStringLiteral("claude-gone")) << "an unlisted model stays chosen";
  EXPECT_EQ(state->fields().notOffered, QSet<QString>{QStringLiteral("claude-gone")});
  EXPECT_EQ(source.value().providerId, QStringLiteral("ollama")) << "a listing saves nothing";
  EXPECT_TRUE(unloads.isEmpty());

  state->setModelText(QString());
  awaitTask(state->fetchModels());
  EXPECT_EQ(state->fields().model, QStringLiteral("claude-a")) << "an empty choice takes the first listed";
  EXPECT_FALSE(state->fields().notOffered.contains(QStringLiteral("claude-a")));
}

TEST_F(AiProviderSettingsStateTest, AnEmptyOrFailedListingSaysSoWithoutTheAddressCredentials) {
  store({{"ai_provider_id", "openai"}, {"ai_base_url", "https://api.openai.com/v1"}});
  loadStored();
  auto state = open(aimedPresets());
  settle(*state);
  // A custom address with a user name and password in it.
  const QString withCredentials = server.baseUrl().replace(QStringLiteral("https://"), QStringLiteral("https://ann:hunter2@")) + "v1";
  state->switchProvider(QStringLiteral("ollama"));
  state->setBaseUrl(withCredentials);

  server.respond("/v1/models", {.body = R"({"data":[]})"});
  awaitTask(state->fetchModels());
  EXPECT_EQ(state->fields().modelListError, std::optional<QString>(server.baseUrl() + "v1 answered, but lists no models."));
  EXPECT_FALSE(state->fields().modelList.has_value());

  server.respond("/v1/models", {.status = 500, .body = R"({"error":{"message":"model registry offline"}})"});
  awaitTask(state->fetchModels());
  AiCollaborators transport;
  transport.tls = server.clientTls();
  const AiSettings asked = state->formSettings();
  const ModelListResult direct = awaitTask(listProviderModels(buildAiClient(asked, transport), asked));
  ASSERT_TRUE(direct.error);
  EXPECT_EQ(state->fields().modelListError, std::optional<QString>(describeModelError(direct.error, withCredentials, "ollama").message));
  EXPECT_FALSE(state->fields().modelListError->contains(QStringLiteral("hunter2")));
}

TEST_F(AiProviderSettingsStateTest, ARecordLoadedWhileShownRefillsTheFormAndTellsOfTheMigrationOnce) {
  store({{"ai_base_url", "http://127.0.0.1:1234/v1/"}, {"ai_cloud_consent", {"openai"}}, {"ai_cloud_prompt_limit", 8000}});
  makeNotifier();
  auto state = open();
  EXPECT_EQ(state->fields().model, QStringLiteral("qwen2.5:7b"));
  awaitTask(notifier->load());
  EXPECT_EQ(state->fields().preset.id, QStringLiteral("ollama"));
  EXPECT_EQ(state->fields().baseUrl, kOllama);
  EXPECT_EQ(state->fields().cloudConsent, QSet<QString>{QStringLiteral("openai")}) << "a save must not drop the stored consent";
  EXPECT_EQ(state->fields().cloudPromptLimit, 8000);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].first, QStringLiteral("AI provider migrated from Custom to Ollama — the previous option is temporarily hidden."));
  EXPECT_EQ(messages[0].second, 6s);

  auto reopened = open();
  EXPECT_EQ(messages.size(), 1) << "shown once";
}

TEST_F(AiProviderSettingsStateTest, UnreadableCredentialsAreFlaggedAndTheSaveKeepsThem) {
  credentials().put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-stored"));
  loadStored();
  auto state = open();
  credentialsFail = true;
  state->addCloudConsent(QStringLiteral("openai"));
  state->switchProvider(QStringLiteral("openai"));
  EXPECT_TRUE(state->fields().savedKeyUnreadable);
  EXPECT_EQ(state->fields().apiKey, QString());
  credentialsFail = false;
  awaitTask(notifier->save(state->formSettings()));
  EXPECT_EQ(credentials().get(QStringLiteral("openai"), QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-stored")));
  state->switchProvider(QStringLiteral("ollama"));
  EXPECT_FALSE(state->fields().savedKeyUnreadable);
}

TEST_F(AiProviderSettingsStateTest, TheConnectionTestRunsTheFormAndFlagsAModelTheServerDoesNotList) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"gpt-4o"}]})"});
  loadStored();
  auto state = open(aimedPresets());
  state->addCloudConsent(QStringLiteral("openai"));
  state->switchProvider(QStringLiteral("openai"));
  state->setApiKey(QStringLiteral("sk-openai"));
  settle(*state);
  state->setModelText(QStringLiteral("gpt-gone"));
  topMost = false;
  state->testConnection();
  EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle) << "only the page shown runs it";
  topMost = true;
  state->testConnection();
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::failed; }));
  EXPECT_EQ(connectionTest.state().failedStage, std::optional(LlmDiagnosticStage::model));
  EXPECT_EQ(state->fields().notOffered, QSet<QString>{QStringLiteral("gpt-gone")});
  EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer sk-openai") << "the form is tested, not the saved record";

  state->setModelText(QStringLiteral("gpt-4o"));
  EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle) << "a change resets the test";
  EXPECT_TRUE(unloads.isEmpty());

  // Opened to test: the test starts once the event loop turns.
  state.reset();
  auto testing = open(aimedPresets(), true);
  EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle);
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase != LlmDiagnosticPhase::idle; }));
  EXPECT_EQ(connectionTest.state().providerId, QStringLiteral("ollama"));
}

TEST_F(AiProviderSettingsStateTest, TheDataDirectoryField) {
  loadStored();
  dataDirectory.build();
  auto state = open();
  EXPECT_EQ(state->fields().dataDirectory, QString());
  EXPECT_EQ(state->fields().resolvedDataDirectory, root.filePath(QStringLiteral("default")));
  dataDirectory.publish(QStringLiteral("/srv/maps"));
  EXPECT_EQ(state->fields().dataDirectory, QStringLiteral("/srv/maps")) << "an empty field takes the first stored directory";
  state->setDataDirectory(QStringLiteral("/elsewhere"));
  dataDirectory.publish(QStringLiteral("/srv/other"));
  EXPECT_EQ(state->fields().dataDirectory, QStringLiteral("/elsewhere"));
}

} // namespace
} // namespace corvane
