#include "ai_settings_store_fixture.h"
#include "aimed_presets.h"
#include "catalogue_entry.h"

#include "ai/providers/ai_client_setup.h"
#include "ai/providers/diagnostics/connection_test.h"
#include "app/frame/message_bar.h"
#include "app/ui/theme.h"
#include "articles/search/embedding_progress.h"
#include "settings/ai/ai_provider_settings_state.h"
#include "settings/ai/ai_settings_storage.h"
#include "settings/data_directory_setting.h"
#include "settings/ui/ai_settings_tab.h"
#include "settings/ui/model_item_delegate.h"
#include "settings/ui/settings_screen.h"
#include "settings/ui/settings_widgets.h"
#include "recording_url_launcher.h"
#include "support/loopback_http_server.h"
#include "support/recording_proxy.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace corvane {
namespace {

using test::awaitTask;
using test::waitUntil;

// What a runtime's installer answers when asked whether it is installed.
class AnsweringInstaller : public RuntimeInstaller {
 public:
  explicit AnsweringInstaller(bool installed) : installed_(installed) {}
  QCoro::Task<bool> isInstalled() override { co_return installed_; }

 private:
  bool installed_;
};

class AiSettingsTabTest : public test::AiSettingsStoreFixture {
 protected:
  QList<ProviderPreset> aimedPresets() const { return test::presetsAimedAt(server); }

  std::unique_ptr<SettingsScreen> open(std::optional<SettingsTab> tab = SettingsTab::ai, bool testOnOpen = false,
                                       int height = 900) {
    SettingsScreenServices services;
    services.dataDirectory = &dataDirectory;
    services.preferences = &app->preferences;
    services.messages = &messages;
    services.close = [this] { ++closed; };
    services.aiProvider.notifier = notifier.get();
    services.aiProvider.presets = realPresets ? providerPresets() : aimedPresets();
    services.aiProvider.catalogue = [this](const QString& runtime) { return catalogue.value(runtime); };
    services.aiProvider.listing.tls = server.clientTls();
    services.aiProvider.keys = &app->keys;
    services.aiProvider.credentials = [this]() -> CredentialStore& {
      if (credentialsFail) throw StateError(QStringLiteral("the credential table did not open"));
      return credentials();
    };
    services.aiProvider.connectionTest = &connectionTest;
    // The runtime answers that it runs and holds only the models in `held`.
    services.aiProvider.runtimeStatus = {
        [](QString, QString, std::shared_ptr<CancelToken>) -> QCoro::Task<LocalRuntimeFault> { co_return LocalRuntimeFault::none; },
        [this](QString, QString, QString model, std::shared_ptr<CancelToken>) -> QCoro::Task<std::optional<LocalModelStatus>> {
          co_return LocalModelStatus{held.contains(model), 0};
        }};
    services.aiProvider.modelSetup.unfinishedDownloads = [this](const QString& runtime) {
      return unfinishedDownloads.value(runtime);
    };
    if (withDownloadsSheet) {
      services.showDownloadsSheet = [this](QWidget*, QString baseUrl, QString runtime) -> QCoro::Task<> {
        sheetsShown << QStringList{baseUrl, runtime};
        co_return;
      };
    }
    services.tokenUsage = &usage;
    services.urlLauncher = &links;
    services.embeddingProgress = &progress;
    dataDirectory.build();
    auto screen = std::make_unique<SettingsScreen>(services, tab, &host, testOnOpen);
    host.resize(700, height);
    screen->resize(700, height);
    host.show();
    screen->show();
    settle(*screen);
    return screen;
  }

  static void settle(SettingsScreen& screen) {
    ASSERT_TRUE(waitUntil([&] { return !screen.aiProvider()->fields().loadingModels; }));
    QCoreApplication::processEvents();
  }

  template <typename T = QWidget>
  static T* child(SettingsScreen& screen, const QString& name) {
    T* found = screen.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }

  // The message under a field, or empty when none is shown.
  static QString shownMessage(SettingsScreen& screen, const char* name) {
    auto* label = child<QLabel>(screen, QLatin1String(name));
    return label && label->isVisible() ? label->text() : QString();
  }

  static QComboBox* picker(SettingsScreen& screen) {
    for (auto* box : screen.findChildren<QComboBox*>())
      if (box->objectName().startsWith(QLatin1String("provider-dropdown-"))) return box;
    return nullptr;
  }

  static void choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
  }

  static void type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }

  // The consent dialog the screen shows, once it is up.
  static QDialog* consentDialog(SettingsScreen& screen) {
    QDialog* dialog = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (dialog = screen.findChild<QDialog*>("cloud-consent-dialog")) != nullptr; }));
    return dialog;
  }

  static AiSettingsTab* tab(SettingsScreen& screen) { return screen.findChild<AiSettingsTab*>(); }

  // Whether the control ends up hidden once its block has shrunk shut.
  static bool endsHidden(SettingsScreen& screen, const char* name) {
    QWidget* widget = child(screen, QLatin1String(name));
    return widget && waitUntil([&] { return !widget->isVisible(); });
  }

  QString messageBarText() const {
    auto* text = messages.currentBar() ? messages.currentBar()->findChild<QLabel*>("message_bar_text") : nullptr;
    return text ? text->text() : QString();
  }

  test::LoopbackHttpServer server{true};
  DataDirectorySetting dataDirectory{app->preferences};
  QWidget host;
  MessageBarHost messages{&host};
  int closed = 0;
  TokenUsageCounter usage;
  test::RecordingUrlLauncher links;
  EmbeddingProgressNotifier progress;
  QSet<QString> held;
  QHash<QString, int> unfinishedDownloads;
  bool withDownloadsSheet = true;
  // The built-in provider addresses instead of the test server's.
  bool realPresets = false;
  QList<QStringList> sheetsShown;
  // Whether the local runtime's installer finds it installed; none: no installer.
  std::optional<bool> runtimeInstalled;
  ConnectionTest connectionTest{{.client =
                                     [this] {
                                       AiCollaborators transport;
                                       transport.tls = server.clientTls();
                                       return std::shared_ptr<const AiClient>(
                                           buildAiClient(AiSettings::defaults(), transport));
                                     },
                                 .runtimeInstallerFor = [this](const QString&) -> std::shared_ptr<RuntimeInstaller> {
                                   if (!runtimeInstalled) return nullptr;
                                   return std::make_shared<AnsweringInstaller>(*runtimeInstalled);
                                 }}};
};

TEST_F(AiSettingsTabTest, AStoredCustomProviderShowsItsAddressAndKeySwitchUnderOllamaUntilOllamaIsChosen) {
  const SettingsMap custom{{"ai_provider_id", "custom"}, {"ai_base_url", "http://10.0.0.5:8080/v1"}};
  store(custom);
  awaitTask(makeNotifier().load());
  // The load migrates a stored custom provider: hand the form the record as it was stored.
  source.set(readStoredAiSettings(custom));
  auto screen = open();
  EXPECT_EQ(screen->aiProvider()->fields().preset.id, QStringLiteral("custom"));
  EXPECT_EQ(picker(*screen)->currentText(), QStringLiteral("Ollama"));
  QStringList offered;
  for (int i = 0; i < picker(*screen)->count(); ++i) offered << picker(*screen)->itemText(i);
  EXPECT_EQ(offered, (QStringList{"Ollama", "LM Studio", "Claude (Anthropic)", "OpenAI"}));
  EXPECT_TRUE(child(*screen, "base-url-field")->isVisible());
  EXPECT_EQ(child<QLineEdit>(*screen, "base-url-field")->text(), QStringLiteral("http://10.0.0.5:8080/v1"));
  auto* requiresKey = child<QCheckBox>(*screen, "custom-requires-key");
  EXPECT_TRUE(requiresKey->isVisible());
  EXPECT_FALSE(child(*screen, "api-key-field")->isVisible());
  requiresKey->click();
  EXPECT_TRUE(child(*screen, "api-key-field")->isVisible());

  // The item shown is Ollama already; choosing it still switches.
  choose(picker(*screen), QStringLiteral("Ollama"));
  EXPECT_EQ(screen->aiProvider()->fields().preset.id, QStringLiteral("ollama"));
  EXPECT_FALSE(requiresKey->isVisible());
  EXPECT_TRUE(endsHidden(*screen, "api-key-field"));
}

TEST_F(AiSettingsTabTest, AHostedProviderIsUsedOnlyAfterUseItAnyway) {
  loadStored();
  auto screen = open();
  choose(picker(*screen), QStringLiteral("OpenAI"));
  consentDialog(*screen)->findChild<QPushButton*>("cloud-consent-decline")->click();
  ASSERT_TRUE(waitUntil([&] { return picker(*screen) && picker(*screen)->objectName() == "provider-dropdown-1"; }));
  EXPECT_EQ(screen->aiProvider()->fields().preset.id, QStringLiteral("ollama"));
  EXPECT_EQ(picker(*screen)->currentText(), QStringLiteral("Ollama")) << "the rebuilt picker shows what stays selected";
  EXPECT_TRUE(screen->aiProvider()->fields().cloudConsent.isEmpty());

  choose(picker(*screen), QStringLiteral("OpenAI"));
  consentDialog(*screen)->findChild<QPushButton*>("cloud-consent-accept")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->aiProvider()->fields().preset.id == QStringLiteral("openai"); }));
  EXPECT_EQ(picker(*screen)->objectName(), QStringLiteral("provider-dropdown-1")) << "only a decline rebuilds it";
  settle(*screen);
  type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-typed"));
  type(child<QLineEdit>(*screen, "model-field"), QStringLiteral("gpt-4o"));
  screen->save();
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(source.value().providerId, QStringLiteral("openai"));
  EXPECT_TRUE(source.value().cloudConsent.contains(QStringLiteral("openai")));
}

TEST_F(AiSettingsTabTest, AConsentAnsweredAfterTheScreenClosedChangesNothing) {
  loadStored();
  const AiSettings before = source.value();
  const SettingsMap storedBefore = stored();
  auto screen = open();
  choose(picker(*screen), QStringLiteral("Claude (Anthropic)"));
  ASSERT_NE(consentDialog(*screen), nullptr);
  screen.reset();  // closing the screen closes its dialog, which answers "Keep it local"
  QCoreApplication::processEvents();
  EXPECT_EQ(source.value(), before);
  EXPECT_EQ(stored(), storedBefore);
}

TEST_F(AiSettingsTabTest, AddressChecks) {
  loadStored();
  auto screen = open();
  struct Case {
    QString text;
    QString message;
  };
  const QList<Case> cases = {
      {QString(), QStringLiteral("Required")},
      {QStringLiteral("   "), QStringLiteral("Required")},
      {QStringLiteral("localhost:11434"), QStringLiteral("Enter a valid URL")},
      {QStringLiteral("http://"), QStringLiteral("Enter a valid URL")},
      {QStringLiteral("https://llm.example.com/v1"), QString()},
      {QStringLiteral("http://[fd00::5]:11434/v1"), QString()},
  };
  auto* field = child<QLineEdit>(*screen, "base-url-field");
  for (const Case& c : cases) {
    type(field, c.text);
    EXPECT_EQ(tab(*screen)->checkForm(), c.message.isEmpty()) << c.text.toStdString();
    EXPECT_EQ(shownMessage(*screen, "base-url-error"), c.message) << c.text.toStdString();
  }
  // A refused address keeps the screen open and stores nothing.
  type(field, QStringLiteral("localhost:11434"));
  screen->tabs()->setCurrentIndex(int(SettingsTab::data));
  const SettingsMap before = stored();
  screen->save();
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(screen->tabs()->currentIndex(), int(SettingsTab::ai)) << "the tab with the fault is shown";
  // Once shown, a message follows the edits.
  type(field, QStringLiteral("http://127.0.0.1:11434/v1"));
  EXPECT_EQ(shownMessage(*screen, "base-url-error"), QString());
}

TEST_F(AiSettingsTabTest, TheKeyBlockFollowsTheProvider) {
  credentials().put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-stored"));
  loadStored();
  auto screen = open();
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  screen->aiProvider()->addCloudConsent(QStringLiteral("anthropic"));
  EXPECT_FALSE(child(*screen, "api-key-field")->isVisible()) << "a local runtime takes no key";
  EXPECT_TRUE(child(*screen, "base-url-field")->isVisible());

  choose(picker(*screen), QStringLiteral("Claude (Anthropic)"));
  settle(*screen);
  auto* key = child<QLineEdit>(*screen, "api-key-field");
  EXPECT_TRUE(endsHidden(*screen, "base-url-field")) << "hosted providers use their own address";
  EXPECT_EQ(key->placeholderText(), QStringLiteral("sk-ant-…"));
  EXPECT_EQ(key->echoMode(), QLineEdit::Password);
  auto* eye = child<QToolButton>(*screen, "api-key-visibility");
  EXPECT_EQ(eye->toolTip(), QStringLiteral("Show API key"));
  eye->click();
  EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(eye->toolTip(), QStringLiteral("Hide API key"));
  EXPECT_TRUE(child(*screen, "workspace-id-field")->isVisible());
  EXPECT_FALSE(tab(*screen)->checkForm());
  EXPECT_EQ(shownMessage(*screen, "api-key-error"), QStringLiteral("API key is required for Claude (Anthropic)"));
  type(key, QStringLiteral("sk-ant-1"));
  EXPECT_EQ(shownMessage(*screen, "api-key-error"), QString());
  type(child<QLineEdit>(*screen, "workspace-id-field"), QStringLiteral("wrkspc_9"));
  EXPECT_EQ(screen->aiProvider()->fields().workspaceId, QStringLiteral("wrkspc_9"));

  credentialsFail = true;
  choose(picker(*screen), QStringLiteral("OpenAI"));
  EXPECT_EQ(key->placeholderText(), QStringLiteral("sk-…"));
  EXPECT_FALSE(child(*screen, "workspace-id-field")->isVisible());
  EXPECT_EQ(key->text(), QString());
  EXPECT_EQ(shownMessage(*screen, "saved-key-unreadable-warning"),
            QStringLiteral("The saved key for OpenAI could not be read — the encrypted store did not open. It is empty "
                           "here because it is unreadable, not because it is gone; saving a key now may not reach the "
                           "store either."));
}

TEST_F(AiSettingsTabTest, AModelTheServerDoesNotListStaysSelectedWithAWarning) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"gpt-4o"},{"id":"gpt-4o-mini"}]})"});
  loadStored();
  auto screen = open();
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  choose(picker(*screen), QStringLiteral("OpenAI"));
  settle(*screen);
  type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-openai"));
  auto* models = child<QComboBox>(*screen, "model-dropdown");
  ASSERT_TRUE(models->isVisible());
  EXPECT_FALSE(child(*screen, "model-field")->isVisible());
  choose(models, QStringLiteral("gpt-4o-mini"));
  EXPECT_EQ(screen->aiProvider()->fields().model, QStringLiteral("gpt-4o-mini"));
  EXPECT_EQ(shownMessage(*screen, "model-hint"), QStringLiteral("gpt-4o-mini"));

  screen->aiProvider()->setModelText(QStringLiteral("gpt-gone"));
  child<QPushButton>(*screen, "test-connection-button")->click();
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::failed; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->aiProvider()->fields().model, QStringLiteral("gpt-gone"));
  EXPECT_EQ(models->currentText(), QStringLiteral("gpt-4o")) << "the first listed model is shown";
  EXPECT_EQ(shownMessage(*screen, "model-not-offered-warning"),
            QStringLiteral("OpenAI does not list \"gpt-gone\". Pick one it does offer — the list above now includes "
                           "what it actually serves."));
  EXPECT_TRUE(child(*screen, "diagnostics-card")->isVisible());
}

TEST_F(AiSettingsTabTest, WithNoModelListTheModelIsTypedAndABlankOneIsRefusedAtSave) {
  server.respond("/v1/models", {.status = 500, .body = "{}"});
  loadStored();
  auto screen = open();
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  choose(picker(*screen), QStringLiteral("OpenAI"));
  settle(*screen);
  auto* model = child<QLineEdit>(*screen, "model-field");
  ASSERT_TRUE(model->isVisible());
  EXPECT_FALSE(child(*screen, "model-dropdown")->isVisible());
  EXPECT_EQ(model->placeholderText(), QStringLiteral("gpt-4o"));
  EXPECT_FALSE(shownMessage(*screen, "model-list-error").isEmpty()) << "the listing's failure is told under the field";
  type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-openai"));
  type(model, QString());
  const SettingsMap before = stored();
  screen->save();
  QCoreApplication::processEvents();
  EXPECT_EQ(shownMessage(*screen, "model-error"), QStringLiteral("Required"));
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(stored(), before);
  type(model, QStringLiteral("my-model"));
  EXPECT_EQ(screen->aiProvider()->fields().model, QStringLiteral("my-model"));
  EXPECT_EQ(shownMessage(*screen, "model-error"), QString());
}

TEST_F(AiSettingsTabTest, TestConnectionChecksTheFormFirstAndIsOffWhileSaving) {
  loadStored();
  auto screen = open();
  auto* testButton = child<QPushButton>(*screen, "test-connection-button");
  type(child<QLineEdit>(*screen, "base-url-field"), QStringLiteral("http://"));
  testButton->click();
  EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle) << "a refused form is not tested";
  EXPECT_EQ(shownMessage(*screen, "base-url-error"), QStringLiteral("Enter a valid URL"));

  type(child<QLineEdit>(*screen, "base-url-field"), QStringLiteral("http://127.0.0.1:%1/v1").arg(test::closedLoopbackPort()));
  testButton->click();
  EXPECT_NE(connectionTest.state().phase, LlmDiagnosticPhase::idle);
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::failed; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(testButton->isEnabled());
  EXPECT_EQ(testButton->text(), QStringLiteral("Test connection"));
  EXPECT_TRUE(child(*screen, "diagnostics-card")->isVisible());

  screen->aiProvider()->setSaving(true);
  EXPECT_FALSE(testButton->isEnabled());
  screen->aiProvider()->setSaving(false);
  EXPECT_TRUE(testButton->isEnabled());
}

// Each change of what is tested drops a test still waiting for its reply, whose late answer shows
// nothing.
TEST_F(AiSettingsTabTest, EachChangeOfWhatIsTestedHidesTheCardOfAHeldTest) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"claude-a"},{"id":"claude-b"}]})",
                                .chunkDelay = std::chrono::milliseconds(150), .chunks = 2});
  loadStored();
  auto screen = open();
  screen->aiProvider()->addCloudConsent(QStringLiteral("anthropic"));
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  choose(picker(*screen), QStringLiteral("Claude (Anthropic)"));
  ASSERT_TRUE(waitUntil([&] { return !screen->aiProvider()->fields().loadingModels; }));
  QCoreApplication::processEvents();
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const QList<Case> cases = {
      {"key", [&] { type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-ant-2")); }},
      {"workspace id", [&] { type(child<QLineEdit>(*screen, "workspace-id-field"), QStringLiteral("wrkspc_2")); }},
      {"model", [&] { choose(child<QComboBox>(*screen, "model-dropdown"), QStringLiteral("claude-b")); }},
      {"provider", [&] { choose(picker(*screen), QStringLiteral("Ollama")); }},
      {"address", [&] { type(child<QLineEdit>(*screen, "base-url-field"), QStringLiteral("http://127.0.0.1:9/v1")); }},
  };
  auto* card = child(*screen, "diagnostics-card");
  for (const Case& c : cases) {
    if (isLocalRuntime(screen->aiProvider()->fields().preset.id))
      type(child<QLineEdit>(*screen, "base-url-field"), server.baseUrl() + QStringLiteral("v1"));
    else
      type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-ant-1"));
    if (screen->aiProvider()->fields().model.isEmpty()) screen->aiProvider()->setModelText(QStringLiteral("claude-a"));
    child<QPushButton>(*screen, "test-connection-button")->click();
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); })) << c.name;
    EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::running) << c.name << ": the reply is held";
    c.change();
    EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle) << c.name;
    EXPECT_FALSE(card->isVisible()) << c.name;
    QTest::qWait(400);  // the held reply arrives
    EXPECT_FALSE(card->isVisible()) << c.name << ": a late reply shows nothing";
  }
}

TEST_F(AiSettingsTabTest, HostedSectionsThePromptLimitAndTheEmbeddingChoice) {
  store({{"ai_provider_id", "openai"}, {"ai_cloud_consent", {"openai"}}, {"ai_cloud_prompt_limit", 20000},
         {"ai_model", "gpt-4o"}});
  credentials().put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-stored"));
  loadStored();
  auto screen = open();
  ASSERT_EQ(screen->aiProvider()->fields().preset.id, QStringLiteral("openai"));
  EXPECT_TRUE(child(*screen, "cost-and-size")->isVisible());
  EXPECT_TRUE(child(*screen, "hosted-address")->isVisible());
  EXPECT_EQ(child<QLabel>(*screen, "hosted-address-text")->toolTip(), server.baseUrl() + QStringLiteral("v1"));
  EXPECT_TRUE(child(*screen, "endpoint-reach-warning") != nullptr);
  auto* limit = child<QComboBox>(*screen, "cloud-prompt-limit");
  EXPECT_EQ(limit->currentText(), QStringLiteral("20,000 tokens"));

  auto* embedding = child<QComboBox>(*screen, "embedding-model-dropdown");
  EXPECT_EQ(embedding->itemText(1), QStringLiteral("all-MiniLM-L6-v2 (requires setup)"));
  choose(embedding, QStringLiteral("all-MiniLM-L6-v2 (requires setup)"));
  child<QCheckBox>(*screen, "use-map-context")->click();
  child<QCheckBox>(*screen, "redact-before-cloud")->click();

  screen->aiProvider()->setSaving(true);
  EXPECT_FALSE(child(*screen, "recompute-embeddings-button")->isEnabled());
  EXPECT_FALSE(child(*screen, "test-connection-button")->isEnabled());
  screen->aiProvider()->setSaving(false);
  EXPECT_TRUE(child(*screen, "recompute-embeddings-button")->isEnabled());

  // Untouched, the stored odd limit stays as it was.
  screen->save();
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(source.value().cloudPromptLimit, 20000);
  EXPECT_EQ(source.value().embeddingModel, QStringLiteral("all-minilm-l6-v2"));
  EXPECT_FALSE(source.value().useMapContext);
  EXPECT_TRUE(source.value().redactBeforeCloud);

  auto again = open();
  choose(child<QComboBox>(*again, "cloud-prompt-limit"), QStringLiteral("64k tokens"));
  again->save();
  ASSERT_TRUE(waitUntil([&] { return closed == 2; }));
  EXPECT_EQ(source.value().cloudPromptLimit, 65536);

  choose(picker(*again), QStringLiteral("Ollama"));
  EXPECT_FALSE(child(*again, "cost-and-size")->isVisible());
  EXPECT_FALSE(child(*again, "hosted-address")->isVisible());
}

TEST_F(AiSettingsTabTest, OpenedToTestItRunsTheTestOnceShownAndScrollsToTheCard) {
  loadStored();
  auto plain = open();
  EXPECT_EQ(connectionTest.state().phase, LlmDiagnosticPhase::idle) << "opening alone tests nothing";
  plain.reset();

  auto screen = open(SettingsTab::display, true, 360);
  EXPECT_EQ(screen->tabs()->currentIndex(), int(SettingsTab::ai));
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase != LlmDiagnosticPhase::idle; }));
  EXPECT_EQ(connectionTest.state().providerId, QStringLiteral("ollama"));
  auto* body = child<QScrollArea>(*screen, "settings_ai_tab");
  ASSERT_TRUE(waitUntil([&] { return body->verticalScrollBar()->value() > 0; }));
}

TEST_F(AiSettingsTabTest, ModelHintsSayWhatSaveFetchesOrWhereToFetchIt) {
  struct Case {
    const char* name;
    const char* provider;
    QString address;
    qint64 size;
    const char* hintKey;
    QString hint;
    // Set: a connection test ran first, with the installer answering this.
    std::optional<bool> installed = std::nullopt;
  };
  const QString closedLoopback = QStringLiteral("http://127.0.0.1:%1/v1").arg(test::closedLoopbackPort());
  const QList<Case> cases = {
      {"a known size", "ollama", QStringLiteral("http://127.0.0.1:11434/v1"), 4'680'000'000, "model-save-hint",
       QStringLiteral("will download 4.68 GB on Save")},
      {"no size", "ollama", QStringLiteral("http://127.0.0.1:11434/v1"), 0, "model-save-hint",
       QStringLiteral("will download on Save")},
      {"Ollama found missing", "ollama", closedLoopback, 4'680'000'000, "model-save-hint",
       QStringLiteral("will install Ollama and download 4.68 GB on Save"), false},
      {"Ollama installed but not running", "ollama", closedLoopback, 4'680'000'000, "model-save-hint",
       QStringLiteral("will download 4.68 GB on Save"), true},
      {"LM Studio elsewhere", "lmstudio", QStringLiteral("http://192.168.1.20:1234/v1"), 4'680'000'000,
       "remote-download-hint", QStringLiteral("download it in LM Studio on that machine")},
  };
  for (const Case& c : cases) {
    catalogue.clear();
    catalogue.insert(QString::fromLatin1(c.provider),
                     {test::catalogueEntry("qwen3:8b", ToolCallingSupport::proven, c.size, c.provider)});
    store({{"ai_provider_id", c.provider}, {"ai_base_url", c.address.toStdString()}, {"ai_model", "kept:1b"}});
    loadStored();
    auto screen = open();
    // A model the user pulled beyond the catalogue stays chosen, last in the list, and is not
    // called "not offered".
    auto* models = child<QComboBox>(*screen, "model-dropdown");
    ASSERT_EQ(models->count(), 2) << c.name;
    EXPECT_EQ(models->itemData(1).toString(), QStringLiteral("kept:1b")) << c.name;
    EXPECT_EQ(models->currentIndex(), 1) << c.name;
    EXPECT_EQ(shownMessage(*screen, "model-not-offered-warning"), QString()) << c.name;
    screen->aiProvider()->chooseModel(QStringLiteral("qwen3:8b"));
    ASSERT_TRUE(waitUntil([&] { return screen->aiProvider()->fields().modelPresent.contains("qwen3:8b"); })) << c.name;
    if (c.installed) {
      runtimeInstalled = c.installed;
      child<QPushButton>(*screen, "test-connection-button")->click();
      ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::failed; })) << c.name;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(shownMessage(*screen, c.hintKey), c.hint) << c.name;
    const char* other = QByteArray(c.hintKey) == "model-save-hint" ? "remote-download-hint" : "model-save-hint";
    EXPECT_EQ(shownMessage(*screen, other), QString()) << c.name;
  }
}

// The address and key blocks slide: the one going away shrinks while it is still shown, the one
// coming grows from nothing, and both settle within a moment.
TEST_F(AiSettingsTabTest, TheAddressAndKeyBlocksGrowAndShrinkInsteadOfJumping) {
  loadStored();
  auto screen = open();
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  QWidget* address = child(*screen, "base-url-field")->parentWidget();
  QWidget* key = child(*screen, "api-key-field")->parentWidget();
  ASSERT_TRUE(qobject_cast<GrowingBlock*>(address) && qobject_cast<GrowingBlock*>(key));
  const int addressHeight = address->height();
  choose(picker(*screen), QStringLiteral("OpenAI"));
  EXPECT_TRUE(address->isVisible()) << "shrinking, not gone";
  EXPECT_TRUE(key->isVisible()) << "growing from nothing";
  EXPECT_LE(key->maximumHeight(), 1);
  QTest::qWait(100);
  EXPECT_LT(address->height(), addressHeight);
  EXPECT_GT(address->height(), 0) << "half way there";
  EXPECT_TRUE(waitUntil([&] { return !address->isVisible(); }, std::chrono::milliseconds(1000)));
  EXPECT_TRUE(waitUntil([&] { return key->maximumHeight() == QWIDGETSIZE_MAX; }, std::chrono::milliseconds(1000)));
  EXPECT_GT(key->height(), 0);

  // Turned back before it has settled, a block grows again from where it was.
  choose(picker(*screen), QStringLiteral("Ollama"));
  QTest::qWait(50);
  choose(picker(*screen), QStringLiteral("OpenAI"));
  EXPECT_TRUE(waitUntil([&] { return !address->isVisible() && key->maximumHeight() == QWIDGETSIZE_MAX; },
                        std::chrono::milliseconds(1000)));
}

TEST_F(AiSettingsTabTest, DownloadsOpensTheSheetWhereModelsCanBeFetchedAndCountsUnfinishedOnes) {
  struct Case {
    const char* name;
    const char* provider;
    const char* address;
    bool shown;
  };
  const QList<Case> cases = {
      {"Ollama here", "ollama", "http://127.0.0.1:11434/v1", true},
      {"Ollama on another machine", "ollama", "http://192.168.1.20:11434/v1", true},
      {"LM Studio here", "lmstudio", "http://127.0.0.1:1234/v1", true},
      {"LM Studio on another machine", "lmstudio", "http://192.168.1.20:1234/v1", false},
      {"a hosted provider", "openai", "", false},
  };
  for (const Case& c : cases) {
    store({{"ai_provider_id", c.provider}, {"ai_base_url", c.address}, {"ai_cloud_consent", {"openai"}}});
    loadStored();
    auto screen = open();
    EXPECT_EQ(child(*screen, "downloads-open-button")->isVisible(), c.shown) << c.name;
  }

  store({{"ai_provider_id", "ollama"}, {"ai_base_url", "http://127.0.0.1:11434/v1"}});
  loadStored();
  unfinishedDownloads.insert(QStringLiteral("ollama"), 2);
  auto screen = open();
  auto* badge = child<QLabel>(*screen, "downloads-active-badge");
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->text(), QStringLiteral("2"));
  child<QToolButton>(*screen, "downloads-open-button")->click();
  ASSERT_EQ(sheetsShown.size(), 1);
  EXPECT_EQ(sheetsShown[0], (QStringList{"http://127.0.0.1:11434/v1", "ollama"}));
  // The downloads end while the tab is shown: the badge goes with them.
  unfinishedDownloads.insert(QStringLiteral("ollama"), 0);
  EXPECT_TRUE(waitUntil([&] { return !badge->isVisible(); }, std::chrono::milliseconds(3000)));

  // Without the sheet, the button says so instead of doing nothing.
  withDownloadsSheet = false;
  auto bare = open();
  child<QToolButton>(*bare, "downloads-open-button")->click();
  EXPECT_EQ(sheetsShown.size(), 1);
  EXPECT_EQ(messageBarText(), QStringLiteral("Model downloads are not available in this version yet."));
}

TEST_F(AiSettingsTabTest, ModelItemsCarryTheirSizeToolUseAndWhetherTheRuntimeHoldsThem) {
  catalogue.insert(QStringLiteral("ollama"),
                   {test::catalogueEntry("qwen3:8b", ToolCallingSupport::proven, 4'680'000'000),
                    test::catalogueEntry("gemma3:1b", ToolCallingSupport::unproven, 0)});
  held.insert(QStringLiteral("gemma3:1b"));
  store({{"ai_provider_id", "ollama"}, {"ai_base_url", "http://127.0.0.1:11434/v1"}, {"ai_model", "qwen3:8b"}});
  loadStored();
  auto screen = open();
  auto* models = child<QComboBox>(*screen, "model-dropdown");
  ASSERT_TRUE(waitUntil([&] { return screen->aiProvider()->fields().modelPresent.size() == 2; }));
  QCoreApplication::processEvents();
  ASSERT_EQ(models->count(), 2);
  EXPECT_EQ(models->currentText(), QStringLiteral("qwen3:8b")) << "the closed dropdown shows the name only";
  const int qwen = models->findData(QStringLiteral("qwen3:8b"));
  const int gemma = models->findData(QStringLiteral("gemma3:1b"));
  const auto role = [&](const char* model, int role) {
    return models->itemData(models->findData(QLatin1String(model)), role);
  };
  EXPECT_EQ(role("qwen3:8b", modelSizeRole).toString(), QStringLiteral("4.68 GB"));
  EXPECT_TRUE(role("qwen3:8b", modelUsesToolsRole).toBool());
  EXPECT_EQ(role("qwen3:8b", Qt::ToolTipRole).toString(), QStringLiteral("Can use tools: looks up papers itself"));
  EXPECT_EQ(role("qwen3:8b", modelPresentRole), QVariant(false)) << "a cloud-download mark";
  EXPECT_EQ(role("gemma3:1b", modelSizeRole).toString(), QString()) << "no size known";
  EXPECT_FALSE(role("gemma3:1b", modelUsesToolsRole).toBool());
  EXPECT_FALSE(role("gemma3:1b", Qt::ToolTipRole).isValid());
  EXPECT_EQ(role("gemma3:1b", modelPresentRole), QVariant(true)) << "a tick";
  EXPECT_EQ(shownMessage(*screen, "model-hint"), QStringLiteral("qwen3:8b · 4.68 GB · uses tools"));

  // The marks widen an item beyond its name, so the open list makes room for them.
  auto* delegate = qobject_cast<ModelItemDelegate*>(models->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  QStyleOptionViewItem option;
  option.initFrom(models->view());
  const QSize marked = delegate->sizeHint(option, models->model()->index(qwen, 0));
  models->setItemData(qwen, QVariant(), modelSizeRole);
  models->setItemData(qwen, false, modelUsesToolsRole);
  models->setItemData(qwen, QVariant(), modelPresentRole);
  EXPECT_GT(marked.width(), delegate->sizeHint(option, models->model()->index(qwen, 0)).width());
  EXPECT_GE(gemma, 0);
}

TEST_F(AiSettingsTabTest, TheEmbeddingProgressShowsWhileATaskIsUnderWay) {
  loadStored();
  auto screen = open();
  auto* strip = child(*screen, "embedding-progress-strip");
  EXPECT_FALSE(strip->isVisible());
  progress.start(40);
  progress.indexing(10, 40);
  EXPECT_TRUE(strip->isVisible());
  progress.finish();
  EXPECT_TRUE(strip->isVisible()) << "a finished task stays told until the progress goes idle";
  progress.idle();
  EXPECT_FALSE(strip->isVisible());
}

// The tab in its main states, light and dark, wide and narrow, into the build tree for a look by eye.
TEST_F(AiSettingsTabTest, Screenshots) {
  server.respond("/v1/models", {.body = R"({"data":[{"id":"gpt-4o"},{"id":"gpt-4o-mini"}]})"});
  server.respond("/v1/chat/completions", {.body = R"({"choices":[{"message":{"content":"pong"}}]})"});
  catalogue.insert(QStringLiteral("ollama"),
                   {test::catalogueEntry("qwen3:8b", ToolCallingSupport::proven, 4'680'000'000),
                    test::catalogueEntry("gemma3:1b", ToolCallingSupport::unproven, 815'000'000)});
  held.insert(QStringLiteral("gemma3:1b"));
  unfinishedDownloads.insert(QStringLiteral("ollama"), 1);
  store({{"ai_provider_id", "ollama"}, {"ai_base_url", "http://192.168.1.20:11434/v1"}, {"ai_model", "qwen3:8b"}});
  loadStored();
  auto screen = open(SettingsTab::ai, false, 1400);
  QApplication::setStyle(makeApplicationStyle());
  const auto shoot = [&](const QString& name, SettingsScreen* shown = nullptr) {
    if (!shown) shown = screen.get();
    QTest::qWait(300);  // the growing blocks settle
    for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
      QApplication::setPalette(palette);
      for (int width : {600, 380}) {
        shown->resize(width, 1400);
        QCoreApplication::processEvents();
        const QString file = QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/ai_tab_%1_%2_%3.png").arg(name, QLatin1String(theme)).arg(width);
        EXPECT_TRUE(shown->grab().save(file)) << file.toStdString();
      }
    }
  };
  progress.start(40);
  progress.indexing(12, 40);
  shoot(QStringLiteral("ollama_private"));
  progress.idle();
  {
    // The open model list with its marks.
    auto* models = child<QComboBox>(*screen, "model-dropdown");
    models->showPopup();
    QCoreApplication::processEvents();
    EXPECT_TRUE(models->view()->grab().save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/ai_tab_model_items.png")));
    models->hidePopup();
  }
  choose(picker(*screen), QStringLiteral("LM Studio"));
  settle(*screen);
  shoot(QStringLiteral("lmstudio"));
  screen->aiProvider()->addCloudConsent(QStringLiteral("anthropic"));
  choose(picker(*screen), QStringLiteral("Claude (Anthropic)"));
  settle(*screen);
  shoot(QStringLiteral("anthropic"));
  screen->aiProvider()->addCloudConsent(QStringLiteral("openai"));
  choose(picker(*screen), QStringLiteral("OpenAI"));
  settle(*screen);
  type(child<QLineEdit>(*screen, "api-key-field"), QStringLiteral("sk-openai"));
  screen->aiProvider()->setModelText(QStringLiteral("gpt-gone"));
  child<QPushButton>(*screen, "test-connection-button")->click();
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::failed; }));
  shoot(QStringLiteral("openai_not_offered"));
  screen->aiProvider()->chooseModel(QStringLiteral("gpt-4o"));
  child<QPushButton>(*screen, "test-connection-button")->click();
  ASSERT_TRUE(waitUntil([&] { return connectionTest.state().phase == LlmDiagnosticPhase::passed; }));
  shoot(QStringLiteral("openai_passed"));

  // OpenAI at its own address: the model listing goes to the proxy, so nothing leaves the machine.
  test::RecordingProxy proxy;
  realPresets = true;
  store({{"ai_provider_id", "openai"}, {"ai_cloud_consent", {"openai"}}, {"ai_model", "gpt-4o"}});
  credentials().put(QStringLiteral("openai"), QStringLiteral("apiKey"), QStringLiteral("sk-stored"));
  loadStored();
  connectionTest.reset();
  auto hosted = open(SettingsTab::ai, false, 1400);
  EXPECT_GE(proxy.connections(), 1) << "the listing went to the proxy, not out";
  shoot(QStringLiteral("openai_default_address"), hosted.get());
}

} // namespace
} // namespace corvane
