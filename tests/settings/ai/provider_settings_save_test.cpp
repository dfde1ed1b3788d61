#include "ai_settings_store_fixture.h"
#include "catalogue_entry.h"
#include "embedded_nodes.h"

#include "settings/ai/after_save_check.h"
#include "settings/ai/ai_provider_settings_state.h"
#include "settings/ai/provider_settings_save.h"
#include "settings/ai/settings_save_screen.h"
#include "settings/data_directory_setting.h"
#include "settings/default_base_urls.h"
#include "storage/store/file_writes.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"

#include <QCoroTimer>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;
using test::waitUntil;

// The screen steps as a test scripts them: each wait records its step, lets the test act while
// it is open (`during`), and ends with the scripted answer.
class ScriptedSaveScreen : public SettingsSaveScreen {
 public:
  struct Notice {
    QString text;
    QString action;
    std::function<void()> run;
    std::unique_ptr<QObject> message = std::make_unique<QObject>();
  };

  bool isTopMost() const override { return topMost; }
  bool checkForm() override {
    steps << QStringLiteral("checks");
    return formValid;
  }
  QCoro::Task<bool> askCloudConsent(ProviderPreset preset) override {
    co_await wait(QStringLiteral("consent ") + preset.id);
    co_return consent;
  }
  QCoro::Task<> showSetupSheet(QString runtimeId, QString baseUrl, QString model) override {
    co_await wait(QStringLiteral("set-up ") + runtimeId + u' ' + baseUrl + u' ' + model);
  }
  QCoro::Task<> showDownloadsSheet(QString baseUrl, QString runtimeId) override {
    co_await wait(QStringLiteral("downloads ") + runtimeId + u' ' + baseUrl);
  }
  QCoro::Task<DatabaseMoveResult> moveDatabase(QString from, QString to) override {
    co_await wait(QStringLiteral("move ") + from + QStringLiteral(" -> ") + to);
    co_return moveResult;
  }
  void showMessage(const QString& text) override { messages << text; }
  void leave() override {
    steps << QStringLiteral("leave");
    if (onLeave) onLeave();
  }
  AfterSaveNotices afterSaveNotices() override {
    AfterSaveNotices notices;
    notices.show = [this](const QString& text, const QString& action, std::function<void()> run) -> QPointer<QObject> {
      notices_.push_back(std::make_unique<Notice>(Notice{text, action, std::move(run)}));
      return notices_.back()->message.get();
    };
    notices.close = [this](QObject* message) {
      for (auto& notice : notices_)
        if (notice->message.get() == message) notice->message.reset();
    };
    notices.reopenSettings = [this] { ++reopened; };
    return notices;
  }

  // The notices shown after the save, with whether each is still open.
  const std::vector<std::unique_ptr<Notice>>& notices() const { return notices_; }

  QStringList steps;
  QStringList messages;
  // Keyed by the start of a step: what the user (or the application) does while it waits.
  QList<std::pair<QString, std::function<void()>>> during;
  std::function<void()> onLeave;
  bool topMost = true;
  bool formValid = true;
  bool consent = true;
  DatabaseMoveResult moveResult = DatabaseMoveResult::moved;
  int reopened = 0;

 private:
  QCoro::Task<> wait(QString step) {
    steps << step;
    co_await QCoro::sleepFor(1ms);
    for (const auto& [prefix, act] : during)
      if (step.startsWith(prefix)) act();
  }

  std::vector<std::unique_ptr<Notice>> notices_;
};

class ProviderSettingsSaveTest : public test::AiSettingsStoreFixture {
 protected:
  ProviderSettingsSaveTest() {
    setAfterSaveCheckEnabled(false);
    catalogue.insert(QStringLiteral("ollama"), {test::catalogueEntry("qwen3:8b", ToolCallingSupport::proven, 5'000'000'000)});
    dataDirectory.build();
  }
  ~ProviderSettingsSaveTest() override { setAfterSaveCheckEnabled(true); }

  std::unique_ptr<AiProviderSettingsState> open() {
    if (!notifier) loadStored();
    AiProviderSettingsServices services;
    services.notifier = notifier.get();
    services.catalogue = [this](const QString& runtime) { return catalogue.value(runtime); };
    services.modelSetup = {[this](QString runtime, QString baseUrl, QString model) -> QCoro::Task<ModelSetupOutcome> {
                             screen.steps << QStringLiteral("provision ") + runtime + u' ' + baseUrl + u' ' + model;
                             co_await QCoro::sleepFor(2ms);
                             co_return setupOutcome;
                           },
                           [this](QString baseUrl, QString model, QString runtime) {
                             screen.steps << QStringLiteral("download ") + model + u' ' + runtime + u' ' + baseUrl;
                             downloads.insert(model + u'|' + runtime, ModelDownloadStatus::queued);
                           },
                           [this](QString model, QString runtime) -> std::optional<ModelDownloadStatus> {
                             const QString key = model + u'|' + runtime;
                             if (!downloads.contains(key)) return std::nullopt;
                             return downloads.value(key);
                           }};
    if (!setupFilled) services.modelSetup = {};
    services.database = [this]() -> sql::Connection& { return app->database.connection(); };
    services.keys = &app->keys;
    services.credentials = [this]() -> CredentialStore& { return credentials(); };
    services.dataDirectory = &dataDirectory;
    services.preferences = &app->preferences;
    services.defaultDataDirectory = defaultFolder;
    auto state = std::make_unique<AiProviderSettingsState>(std::move(services));
    state->start();
    return state;
  }

  void save(AiProviderSettingsState& state) { awaitTask(saveProviderSettings(&state, &screen)); }

  QString storedModel() const { return QString::fromStdString(stored().value("ai_model", "")); }
  QString storedProvider() const { return QString::fromStdString(stored().value("ai_provider_id", "")); }

  // Ollama with a catalogue model the runtime does not hold yet.
  std::unique_ptr<AiProviderSettingsState> openWithMissingModel() {
    auto state = open();
    state->chooseModel(QStringLiteral("qwen3:8b"));
    return state;
  }

  ScriptedSaveScreen screen;
  DataDirectorySetting dataDirectory{app->preferences};
  QString defaultFolder = root.filePath(QStringLiteral("default"));
  ModelSetupOutcome setupOutcome = ModelSetupOutcome::needsDownload;
  // Whether the local-runtime subsystem provides the set-up.
  bool setupFilled = true;
  QHash<QString, ModelDownloadStatus> downloads;
};

TEST_F(ProviderSettingsSaveTest, HostedProviderWithoutConsentAsksFirstAndDecliningSavesNothing) {
  auto state = open();
  const SettingsMap before = stored();
  state->switchProvider(QStringLiteral("openai"));
  state->setApiKey(QStringLiteral("sk-typed"));
  state->setModelText(QStringLiteral("gpt-4o"));
  screen.consent = false;
  save(*state);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "consent openai"}));
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(unloads.isEmpty());
  EXPECT_FALSE(state->fields().saving);
  EXPECT_FALSE(state->fields().cloudConsent.contains("openai"));

  screen.consent = true;
  screen.steps.clear();
  save(*state);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "consent openai", "leave"}));
  EXPECT_EQ(storedProvider(), "openai");
  EXPECT_EQ(loadStored().cloudConsent, QSet<QString>{"openai"});
  EXPECT_EQ(screen.messages, QStringList{"Settings saved"});
  ASSERT_EQ(unloads.size(), 1);
  EXPECT_EQ(unloads[0].saved.providerId, "openai");

  // Consent given once is not asked again.
  screen.steps.clear();
  auto again = open();
  save(*again);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "leave"}));
}

TEST_F(ProviderSettingsSaveTest, NothingHappensOffTheTopPageOrWithAFormCheckFailing) {
  auto state = open();
  state->setModelText(QStringLiteral("llama3.2"));
  const SettingsMap before = stored();
  screen.topMost = false;
  save(*state);
  EXPECT_TRUE(screen.steps.isEmpty());
  screen.topMost = true;
  screen.formValid = false;
  save(*state);
  EXPECT_EQ(screen.steps, QStringList{"checks"});
  EXPECT_EQ(stored(), before);
  EXPECT_TRUE(screen.messages.isEmpty());
}

TEST_F(ProviderSettingsSaveTest, SetUpComesBeforeTheStoreWhichComesBeforeTheMoveAndTheUnloadRunsOnceAfterIt) {
  auto state = openWithMissingModel();
  state->setDataDirectory(root.filePath("elsewhere"));
  QStringList seen;
  for (const char* step : {"set-up", "downloads", "move"}) {
    screen.during.append({QString::fromLatin1(step), [&, step] {
                            seen << QStringLiteral("%1: model %2, unloads %3, saving %4")
                                        .arg(step, storedModel())
                                        .arg(unloads.size())
                                        .arg(state->fields().saving);
                          }});
  }
  save(*state);
  const QString base = QString::fromLatin1(kOllamaDefaultBaseUrl);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "provision ollama " + base + " qwen3:8b", "set-up ollama " + base + " qwen3:8b",
                                       "download qwen3:8b ollama " + base, "downloads ollama " + base,
                                       "move " + defaultFolder + " -> " + root.filePath("elsewhere"), "leave"}));
  EXPECT_EQ(seen, (QStringList{"set-up: model , unloads 0, saving 1", "downloads: model , unloads 0, saving 1",
                               "move: model qwen3:8b, unloads 1, saving 0"}));
  EXPECT_EQ(screen.messages, QStringList{"Database migrated successfully"});
  EXPECT_EQ(unloads.size(), 1);
}

TEST_F(ProviderSettingsSaveTest, AMissingModelSavesOnlyWhenItIsReadyOrItsDownloadGoesOn) {
  struct Case {
    const char* name;
    ModelSetupOutcome outcome;
    // The download's state when the sheet closes; none: no download was made.
    std::optional<ModelDownloadStatus> download;
    bool saves;
    bool present;
  };
  const QList<Case> cases = {
      {"ready", ModelSetupOutcome::ready, std::nullopt, true, true},
      {"queued", ModelSetupOutcome::needsDownload, ModelDownloadStatus::queued, true, false},
      {"running", ModelSetupOutcome::needsDownload, ModelDownloadStatus::running, true, false},
      {"completed", ModelSetupOutcome::needsDownload, ModelDownloadStatus::completed, true, true},
      {"download cancelled in the sheet", ModelSetupOutcome::needsDownload, ModelDownloadStatus::canceled, false, false},
      {"download failed", ModelSetupOutcome::needsDownload, ModelDownloadStatus::failed, false, false},
      {"no download made", ModelSetupOutcome::needsDownload, std::nullopt, false, false},
      {"set-up failed", ModelSetupOutcome::failed, std::nullopt, false, false},
      {"set-up cancelled", ModelSetupOutcome::canceled, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    unloads.clear();
    downloads.clear();
    screen = ScriptedSaveScreen();
    setupOutcome = c.outcome;
    store({});
    loadStored();
    screen.during.append({QStringLiteral("downloads"), [&] {
                            if (c.download) downloads.insert("qwen3:8b|ollama", *c.download);
                            else downloads.clear();
                          }});
    auto state = openWithMissingModel();
    save(*state);
    EXPECT_EQ(storedModel() == "qwen3:8b", c.saves) << c.name;
    EXPECT_EQ(unloads.size(), c.saves ? 1 : 0) << c.name;
    EXPECT_EQ(screen.steps.contains("leave"), c.saves) << c.name;
    EXPECT_FALSE(state->fields().saving) << c.name;
    EXPECT_EQ(state->fields().modelPresent.value("qwen3:8b", false), c.present) << c.name;
  }
}

TEST_F(ProviderSettingsSaveTest, ASecondSaveWhileOneRunsDoesNothing) {
  setupOutcome = ModelSetupOutcome::ready;
  auto state = openWithMissingModel();
  screen.during.append({QStringLiteral("set-up"), [&] { awaitTask(saveProviderSettings(state.get(), &screen)); }});
  save(*state);
  EXPECT_EQ(screen.steps.filter("provision").size(), 1);
  EXPECT_EQ(screen.steps.filter("leave").size(), 1);
  EXPECT_EQ(unloads.size(), 1);
}

TEST_F(ProviderSettingsSaveTest, ARunningDownloadOrAPresentModelNeedsNoSetUp) {
  downloads.insert("qwen3:8b|ollama", ModelDownloadStatus::running);
  auto state = openWithMissingModel();
  save(*state);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "leave"}));
  EXPECT_EQ(storedModel(), "qwen3:8b");
}

TEST_F(ProviderSettingsSaveTest, ClosingTheSectionDuringAWaitEndsTheFlowKeepingASaveAlreadyMade) {
  struct Case {
    const char* step;
    bool stored;
  };
  for (const Case& c : {Case{"consent", false}, Case{"set-up", false}, Case{"downloads", false}, Case{"move", true}}) {
    unloads.clear();
    screen = ScriptedSaveScreen();
    store({});
    loadStored();
    app->preferences.remove("data_dir");
    dataDirectory.build();
    auto state = open();
    if (QLatin1String(c.step) == QLatin1String("consent")) {
      state->switchProvider(QStringLiteral("anthropic"));
      state->setApiKey(QStringLiteral("sk-ant-typed"));
      state->setModelText(QStringLiteral("qwen3:8b"));
    } else {
      state->chooseModel(QStringLiteral("qwen3:8b"));
    }
    state->setDataDirectory(root.filePath("elsewhere"));
    screen.during.append({QString::fromLatin1(c.step), [&] { state->close(); }});
    save(*state);
    EXPECT_EQ(storedModel() == "qwen3:8b", c.stored) << c.step;
    EXPECT_EQ(unloads.size(), c.stored ? 1 : 0) << c.step;
    EXPECT_FALSE(screen.steps.contains("leave")) << c.step;
    EXPECT_TRUE(screen.messages.isEmpty()) << c.step;
    EXPECT_FALSE(app->preferences.readString("data_dir").has_value()) << c.step;
    EXPECT_FALSE(state->fields().cloudConsent.contains("anthropic")) << c.step;
  }
}

TEST_F(ProviderSettingsSaveTest, DataDirectoryChoices) {
  struct Case {
    const char* name;
    std::optional<QString> storedChoice;
    QString field;
    DatabaseMoveResult moveResult;
    QStringList moves;
    QStringList messages;
    std::optional<QString> choiceAfter;
    bool leaves;
  };
  const QString chosen = root.filePath("chosen");
  const QString other = root.filePath("other");
  const QList<Case> cases = {
      {"unchanged", chosen, chosen, DatabaseMoveResult::moved, {}, {"Settings saved"}, chosen, true},
      {"unchanged default", std::nullopt, "", DatabaseMoveResult::moved, {}, {"Settings saved"}, std::nullopt, true},
      {"another folder from the default", std::nullopt, "  " + other + "  ", DatabaseMoveResult::moved,
       {"move " + defaultFolder + " -> " + other}, {"Database migrated successfully"}, std::nullopt, true},
      {"an existing database adopted", chosen, other, DatabaseMoveResult::adoptedExisting, {"move " + chosen + " -> " + other},
       {"Switched to existing database at " + other}, chosen, true},
      {"a failed move keeps the screen", chosen, other, DatabaseMoveResult::notMoved, {"move " + chosen + " -> " + other}, {},
       chosen, false},
      {"reset to default moves the database back, then drops the choice", chosen, "", DatabaseMoveResult::moved,
       {"move " + chosen + " -> " + defaultFolder}, {"Database migrated successfully"}, std::nullopt, true},
      {"reset to default adopting the database there", chosen, "", DatabaseMoveResult::adoptedExisting,
       {"move " + chosen + " -> " + defaultFolder}, {"Switched to existing database at " + defaultFolder}, std::nullopt, true},
      {"reset to default with a failed move keeps the choice", chosen, "", DatabaseMoveResult::notMoved,
       {"move " + chosen + " -> " + defaultFolder}, {}, chosen, false},
      {"the default folder named by its path", std::nullopt, defaultFolder, DatabaseMoveResult::moved, {}, {"Settings saved"},
       defaultFolder, true},
      {"reset to default from the default folder named by its path", defaultFolder, "", DatabaseMoveResult::moved, {},
       {"Settings saved"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    screen = ScriptedSaveScreen();
    screen.moveResult = c.moveResult;
    if (c.storedChoice) app->preferences.writeString("data_dir", *c.storedChoice);
    else app->preferences.remove("data_dir");
    dataDirectory.build();
    auto state = open();
    state->setDataDirectory(c.field);
    save(*state);
    QStringList moves;
    for (const QString& step : screen.steps)
      if (step.startsWith("move ")) moves << step;
    EXPECT_EQ(moves, c.moves) << c.name;
    EXPECT_EQ(screen.messages, c.messages) << c.name;
    EXPECT_EQ(app->preferences.readString("data_dir"), c.choiceAfter) << c.name;
    EXPECT_EQ(screen.steps.contains("leave"), c.leaves) << c.name;
  }
}

TEST_F(ProviderSettingsSaveTest, AFailedStoreSaysSoKeepsTheFormAndClearsTheFlag) {
  const QString logBefore = test::capturedLog();
  // The database locks while the consent dialog is open.
  auto state = open();
  const AiSettings before = source.value();
  state->switchProvider(QStringLiteral("openai"));
  state->setApiKey(QStringLiteral("sk-typed"));
  state->setModelText(QStringLiteral("gpt-4o"));
  screen.during.append({QStringLiteral("consent"), [&] { app->keys.forget(); }});
  save(*state);
  EXPECT_EQ(screen.messages, QStringList{"The settings could not be saved."});
  EXPECT_FALSE(state->fields().saving);
  EXPECT_FALSE(screen.steps.contains("leave"));
  EXPECT_EQ(state->fields().model, "gpt-4o");
  EXPECT_EQ(state->fields().apiKey, "sk-typed");
  EXPECT_EQ(source.value(), before) << "the stored record is published again";
  EXPECT_TRUE(unloads.isEmpty());
  EXPECT_TRUE(test::capturedLog().mid(logBefore.size()).contains("[settings] save failed"));
}

TEST_F(ProviderSettingsSaveTest, AFailingRenameOfTheSettingsFileFailsTheSaveTheSameWay) {
  bool renameFails = false;
  SettingsFile file(app->keys, [this] { return app->session.dataDirectory(); },
                    [&](const QString& from, const QString& to) { return renameFails ? -1 : systemRename(from, to); });
  TrackedSettings writer(file);
  awaitTask(makeNotifier(&writer).load());
  const AiSettings before = source.value();
  auto state = open();
  state->setModelText(QStringLiteral("llama3.2"));
  state->setDataDirectory(root.filePath("elsewhere"));
  renameFails = true;
  save(*state);
  EXPECT_EQ(screen.messages, QStringList{"The settings could not be saved."});
  EXPECT_EQ(screen.steps, QStringList{"checks"}) << "no move after a failed save";
  EXPECT_FALSE(state->fields().saving);
  EXPECT_EQ(state->fields().model, "llama3.2");
  EXPECT_EQ(source.value(), before);
  EXPECT_NE(storedModel(), "llama3.2");

  renameFails = false;
  screen.steps.clear();
  screen.messages.clear();
  state->setDataDirectory(QString());
  save(*state);
  EXPECT_EQ(screen.messages, QStringList{"Settings saved"}) << "the kept form saves once the write works";
  EXPECT_EQ(storedModel(), "llama3.2");
}

TEST_F(ProviderSettingsSaveTest, TheAfterSaveCheckTellsOfAnEndpointThatDoesNotAnswer) {
  setAfterSaveCheckEnabled(true);
  const quint16 port = test::closedLoopbackPort();
  const QString address = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
  auto state = open();
  state->setBaseUrl(address);
  state->setModelText(QStringLiteral("llama3.2"));
  save(*state);
  ASSERT_TRUE(waitUntil([&] { return !screen.notices().empty(); }));
  const auto& notice = *screen.notices().front();
  EXPECT_EQ(notice.text, QStringLiteral("Saved, but 127.0.0.1:%1 did not answer.").arg(port));
  EXPECT_EQ(notice.action, "Test connection");
  notice.run();
  EXPECT_EQ(screen.reopened, 1);

  // Another model while the message shows closes it.
  AiSettings next = source.value();
  next.model = QStringLiteral("mistral");
  awaitTask(notifier->save(next));
  EXPECT_EQ(notice.message, nullptr);
}

TEST_F(ProviderSettingsSaveTest, NoAfterSaveMessageWhenTheCheckIsOffTheEndpointAnswersOrTheSettingsMovedOn) {
  test::LoopbackHttpServer server(false);
  server.respond("/v1/models", {.body = R"({"object":"list","data":[{"id":"llama3.2","object":"model"}]})"});
  const QString unanswered = QStringLiteral("http://127.0.0.1:%1/v1").arg(test::closedLoopbackPort());
  struct Case {
    const char* name;
    bool checkOn;
    QString address;
    bool changeOnLeave;
  };
  for (const Case& c : {Case{"check off", false, unanswered, false}, Case{"answers", true, server.baseUrl() + "v1", false},
                        Case{"settings changed before the listing failed", true, unanswered, true}}) {
    setAfterSaveCheckEnabled(c.checkOn);
    screen = ScriptedSaveScreen();
    if (c.changeOnLeave) {
      screen.onLeave = [&] { source.set(source.value().copyWith({.model = QStringLiteral("other")})); };
    }
    auto state = open();
    state->setBaseUrl(c.address);
    state->setModelText(QStringLiteral("llama3.2"));
    save(*state);
    // Long enough for a refused connection or the listing to end.
    awaitTask([]() -> QCoro::Task<> { co_await QCoro::sleepFor(300ms); }());
    EXPECT_TRUE(screen.notices().empty()) << c.name;
  }
}

// A server that takes the check's listing and never answers would otherwise hold it, its
// connection and its network thread past the session that saved.
TEST_F(ProviderSettingsSaveTest, TheAfterSaveCheckIsCancelledWhenItsSessionsSettingsGo) {
  setAfterSaveCheckEnabled(true);
  test::LoopbackHttpServer server(false);
  server.respond("/v1/models", {.silent = true});
  auto state = open();
  state->setBaseUrl(server.baseUrl() + "v1");
  state->setModelText(QStringLiteral("llama3.2"));
  save(*state);
  ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
  state.reset();
  notifier.reset();
  // Well within the listing's own ten seconds of waiting for an answer.
  EXPECT_TRUE(waitUntil([&] { return server.earlyCloses() == 1; }, 2s));
  QCoreApplication::processEvents();
  EXPECT_TRUE(screen.notices().empty()) << "a cancelled check tells of nothing";
}

TEST(AfterSaveText, NamesHostAndPortOnly) {
  struct Case {
    const char* url;
    const char* text;
  };
  for (const Case& c : {Case{"http://127.0.0.1:9/v1", "Saved, but 127.0.0.1:9 did not answer."},
                        Case{"http://ann:secret@192.168.1.2:11434/v1", "Saved, but 192.168.1.2:11434 did not answer."},
                        Case{"https://api.example.com/v1", "Saved, but api.example.com did not answer."},
                        Case{"http://[::1]:8080/v1", "Saved, but [::1]:8080 did not answer."},
                        Case{"", "Saved, but the server did not answer."}}) {
    EXPECT_EQ(savedButUnansweredText(QString::fromLatin1(c.url)), QString::fromLatin1(c.text)) << c.url;
  }
}

TEST_F(ProviderSettingsSaveTest, RecomputeEmbeddingsEmptiesEveryNodesEmbedding) {
  sql::Connection& db = app->database.connection();
  test::seedEmbeddedNodes(db);
  auto state = open();
  recomputeEmbeddings(state.get(), &screen);
  EXPECT_EQ(db.selectRows(QStringLiteral("SELECT id FROM nodes WHERE embedding IS NOT NULL")).size(), 0);
  EXPECT_EQ(db.selectRows(QStringLiteral("SELECT id FROM nodes WHERE rev_counter = 3")).size(), 2);
  EXPECT_EQ(screen.messages, QStringList{"Embeddings marked for recompute. Open semantic search to backfill."});
}

TEST_F(ProviderSettingsSaveTest, AcceptingAHostedProviderSwitchesToItAndDecliningKeepsThePrevious) {
  auto state = open();
  const ProviderPreset openai = providerPresetById(QStringLiteral("openai"));
  screen.consent = false;
  EXPECT_FALSE(awaitTask(acceptHostedProvider(state.get(), &screen, openai)));
  EXPECT_EQ(state->fields().preset.id, "ollama");
  screen.consent = true;
  EXPECT_TRUE(awaitTask(acceptHostedProvider(state.get(), &screen, openai)));
  EXPECT_EQ(state->fields().preset.id, "openai");
  EXPECT_TRUE(state->fields().cloudConsent.contains("openai"));
  EXPECT_FALSE(stored().contains("ai_provider_id")) << "nothing is stored before Save";

  // An answer after the section closed changes nothing.
  auto other = open();
  screen.during.append({QStringLiteral("consent"), [&] { other->close(); }});
  EXPECT_FALSE(awaitTask(acceptHostedProvider(other.get(), &screen, providerPresetById(QStringLiteral("anthropic")))));
  EXPECT_EQ(other->fields().preset.id, "ollama");
}

TEST_F(ProviderSettingsSaveTest, PreparingTheSelectedModelSetsItUpOrSaysSetUpIsNotThere) {
  setupOutcome = ModelSetupOutcome::ready;
  auto state = openWithMissingModel();
  awaitTask(prepareSelectedModel(state.get(), &screen));
  EXPECT_TRUE(state->fields().modelPresent.value("qwen3:8b"));
  EXPECT_FALSE(stored().contains("ai_model")) << "preparing saves nothing";

  // Without the runtime set-up, preparing says so and a save goes ahead without it.
  setupFilled = false;
  screen = ScriptedSaveScreen();
  auto bare = openWithMissingModel();
  awaitTask(prepareSelectedModel(bare.get(), &screen));
  EXPECT_EQ(screen.messages, QStringList{"Model set-up is not available yet."});
  screen.messages.clear();
  save(*bare);
  EXPECT_EQ(screen.steps, (QStringList{"checks", "leave"}));
  EXPECT_EQ(storedModel(), "qwen3:8b");
}

} // namespace
} // namespace corvane
