#include "ai_settings_store_fixture.h"

#include "settings/ai/ai_settings_storage.h"
#include "settings/default_base_urls.h"
#include "storage/store/session/settings_file.h"

#include <QFile>

namespace corvane {
namespace {

using test::awaitTask;

const QString kOllama = QString::fromLatin1(kOllamaDefaultBaseUrl);
const QString kLmStudio = QString::fromLatin1(kLmStudioDefaultBaseUrl);

TEST(StoredAiSettingsTest, ReadsEachKeyAndToleratesWhatIsMalformed) {
  struct Case {
    const char* name;
    SettingsMap stored;
    std::function<void(AiSettings&)> expect;
  };
  const QList<Case> cases = {
      {"nothing stored", SettingsMap::object(),
       [](AiSettings& s) {
         s.baseUrls = {{QStringLiteral("ollama"), kOllama}};
         s.modelsByProvider = {{QStringLiteral("ollama"), QStringLiteral("qwen2.5:7b")}};
       }},
      {"LM Studio's address names its provider", {{"ai_base_url", kLmStudio.toStdString()}},
       [](AiSettings& s) {
         s.baseUrl = kLmStudio;
         s.providerId = QStringLiteral("lmstudio");
         s.baseUrls = {{QStringLiteral("lmstudio"), kLmStudio}};
         s.modelsByProvider = {{QStringLiteral("lmstudio"), QStringLiteral("qwen2.5:7b")}};
       }},
      {"a trailing slash names no provider", {{"ai_base_url", (kLmStudio + u'/').toStdString()}},
       [](AiSettings& s) {
         s.baseUrl = kLmStudio + u'/';
         s.providerId = QStringLiteral("custom");
         s.baseUrls = {{QStringLiteral("custom"), kLmStudio + u'/'}};
         s.modelsByProvider = {{QStringLiteral("custom"), QStringLiteral("qwen2.5:7b")}};
       }},
      {"limits and consent",
       {{"ai_cloud_prompt_limit", 65536.0}, {"ai_cloud_consent", {"openai", "", 3}}, {"ai_redact_before_cloud", true}},
       [](AiSettings& s) {
         s.cloudPromptLimit = 65536;
         s.cloudConsent = {QStringLiteral("openai")};
         s.redactBeforeCloud = true;
         s.baseUrls = {{QStringLiteral("ollama"), kOllama}};
         s.modelsByProvider = {{QStringLiteral("ollama"), QStringLiteral("qwen2.5:7b")}};
       }},
      {"values of the wrong kind count as absent",
       {{"ai_base_url", 5}, {"ai_use_map_context", "false"}, {"ai_base_urls", "x"}, {"ai_cloud_consent", "openai"},
        {"ai_models_by_provider", {{"openai", "gpt-4o"}, {"lmstudio", 7}}}},
       [](AiSettings& s) {
         s.baseUrls = {{QStringLiteral("ollama"), kOllama}};
         s.modelsByProvider = {{QStringLiteral("openai"), QStringLiteral("gpt-4o")}, {QStringLiteral("ollama"), QStringLiteral("qwen2.5:7b")}};
       }},
  };
  for (const Case& c : cases) {
    AiSettings expected = AiSettings::defaults();
    expected.loaded = true;
    c.expect(expected);
    EXPECT_EQ(readStoredAiSettings(c.stored), expected) << c.name;
  }
}

// A small map whose nodes all carry an embedding, for the embedding-model change.
void seedEmbeddedNodes(sql::Connection& db) {
  db.execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES ('m', 'Map', 'native', 1, 1)"));
  db.execute(QStringLiteral("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES ('s', 'm', 'Sheet', 'n1')"));
  for (const char* id : {"n1", "n2"}) {
    db.execute(QStringLiteral("INSERT INTO nodes (id, map_id, sheet_id, created_at, modified_at, embedding, rev_counter) "
                              "VALUES (?, 'm', 's', 7, 8, x'0102', 3)"),
               {QString::fromLatin1(id)});
  }
}

QList<sql::SqlRow> nodeRows(sql::Connection& db) { return db.selectRows(QStringLiteral("SELECT * FROM nodes ORDER BY id")); }

class AiSettingsNotifierTest : public test::AiSettingsStoreFixture {};

TEST_F(AiSettingsNotifierTest, BuildPublishesTheDefaultsAtOnceAndTheStoredRecordWhenRead) {
  store({{"ai_provider_id", "ollama"}, {"ai_base_url", ""}, {"ai_model", "llama3.2"}});
  // The record of the session before, as after a lock and unlock.
  source.set(AiSettings::defaults().copyWith({.model = QStringLiteral("before"), .loaded = true}));
  QList<AiSettings> published;
  QObject::connect(&source, &AiSettingsSource::changed, [&](const AiSettings& record) { published << record; });
  makeNotifier().build();
  ASSERT_TRUE(test::waitUntil([&] { return source.value().loaded; }));
  ASSERT_EQ(published.size(), 2);
  EXPECT_EQ(published[0], AiSettings::defaults());
  EXPECT_EQ(source.value().baseUrl, kOllama) << "a local runtime without an address uses its default";
  EXPECT_EQ(source.value().model, QStringLiteral("llama3.2"));

  store({{"ai_provider_id", "openai"}, {"ai_base_url", ""}});
  EXPECT_EQ(loadStored().baseUrl, QString()) << "a hosted provider keeps its empty address";
}

TEST_F(AiSettingsNotifierTest, AProviderNoLongerOfferedBecomesOllamaWithTheNoticeOnce) {
  store({{"ai_base_url", (kLmStudio + u'/').toStdString()},
         {"ai_model", "my-model"},
         {"ai_embedding_model", "all-minilm-l6-v2"},
         {"theme_mode", "dark"}});
  credentials().put(QStringLiteral("custom"), QStringLiteral("apiKey"), QStringLiteral("sk-custom"));
  sql::Connection& db = app->database.connection();
  seedEmbeddedNodes(db);
  const QList<sql::SqlRow> nodes = nodeRows(db);
  const AiSettings loaded = loadStored();
  EXPECT_EQ(nodeRows(db), nodes) << "the replacement keeps the stored embedding model: nothing to recompute";
  EXPECT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.providerId, QStringLiteral("ollama"));
  EXPECT_EQ(loaded.baseUrl, kOllama);
  EXPECT_EQ(loaded.apiKey, QString());
  EXPECT_EQ(loaded.model, QStringLiteral("qwen2.5:7b"));
  EXPECT_EQ(loaded.embeddingModel, QStringLiteral("all-minilm-l6-v2"));
  EXPECT_EQ(notifier->takeMigratedFrom(), std::optional<QString>(QStringLiteral("custom")));
  EXPECT_EQ(notifier->takeMigratedFrom(), std::nullopt);

  const SettingsMap map = stored();
  EXPECT_EQ(map["ai_provider_id"], "ollama");
  EXPECT_EQ(map["theme_mode"], "dark");
  EXPECT_EQ(map["ai_base_urls"]["custom"], (kLmStudio + u'/').toStdString()) << "the old address stays its draft";
  ASSERT_EQ(unloads.size(), 1);
  EXPECT_EQ(unloads[0].old.providerId, QStringLiteral("custom")) << "the save starts from the record read";
  EXPECT_EQ(credentials().get(QStringLiteral("custom"), QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-custom")));
}

TEST_F(AiSettingsNotifierTest, ANewEmbeddingModelEmptiesEveryEmbeddingAndNothingElse) {
  sql::Connection& db = app->database.connection();
  seedEmbeddedNodes(db);
  loadStored();
  const QList<sql::SqlRow> before = nodeRows(db);

  AiSettings same = source.value();
  same.model = QStringLiteral("llama3.2");
  awaitTask(notifier->save(same));
  EXPECT_EQ(nodeRows(db), before) << "a save that keeps the embedding model touches no node";

  AiSettings next = source.value();
  next.embeddingModel = QStringLiteral("all-minilm-l6-v2");
  awaitTask(notifier->save(next));
  const QList<sql::SqlRow> after = nodeRows(db);
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < after.size(); ++i) {
    sql::SqlRow expected = before[i];
    expected.insert(QStringLiteral("embedding"), sql::SqlValue());
    EXPECT_EQ(after[i], expected);
  }
}

TEST_F(AiSettingsNotifierTest, ASaveSetsOnlyTheTwelveAiKeys) {
  store({{"paperwick_enabled", false}, {"ai_context_limits", {{"ollama|x", {{"proven", 4096}}}}}});
  loadStored();
  const SettingsMap before = stored();
  AiSettings next = source.value();
  next.model = QStringLiteral("llama3.2");
  // Another writer between the save's publish and its own write.
  QCoro::Task<> themeWrite;
  const auto between = QObject::connect(&source, &AiSettingsSource::changed, [&](const AiSettings& published) {
    EXPECT_EQ(published.model, QStringLiteral("llama3.2"));
    EXPECT_NE(stored().value("ai_model", SettingsMap()), "llama3.2") << "published before it is stored";
    themeWrite = tracked.writeKeyTracked("theme_mode", "dark");
  });
  awaitTask(notifier->save(next));
  QObject::disconnect(between);
  awaitTask(std::move(themeWrite));

  SettingsMap after = stored();
  EXPECT_EQ(after["theme_mode"], "dark");
  EXPECT_EQ(after["ai_model"], "llama3.2");
  QStringList changed;
  for (auto it = after.begin(); it != after.end(); ++it) {
    if (it.key() != "theme_mode" && before.value(it.key(), SettingsMap()) != *it) changed << QString::fromStdString(it.key());
  }
  for (const char* key : {"ai_base_url", "ai_api_key", "ai_model", "ai_use_map_context", "ai_provider_id", "ai_custom_requires_key",
                          "ai_embedding_model", "ai_base_urls", "ai_models_by_provider", "ai_cloud_consent",
                          "ai_cloud_prompt_limit", "ai_redact_before_cloud"}) {
    EXPECT_TRUE(after.contains(key)) << key;
    changed.removeAll(QString::fromLatin1(key));
  }
  EXPECT_EQ(changed, QStringList());
  EXPECT_EQ(after["paperwick_enabled"], false);
  EXPECT_EQ(after["ai_context_limits"], before["ai_context_limits"]);
}

TEST_F(AiSettingsNotifierTest, TheUnloadRunsOnceAfterTheRecordIsStoredAndNeverForAFailedSave) {
  loadStored();
  AiSettings next = source.value();
  next.model = QStringLiteral("llama3.2");
  awaitTask(notifier->save(next));
  ASSERT_EQ(unloads.size(), 1);
  EXPECT_EQ(unloads[0].storedAtCall["ai_model"], "llama3.2");
  EXPECT_EQ(unloads[0].old.model, QStringLiteral("qwen2.5:7b"));
  EXPECT_EQ(unloads[0].saved.model, QStringLiteral("llama3.2"));

  const AiSettings before = source.value();
  app->keys.forget();
  AiSettings failing = before;
  failing.model = QStringLiteral("never-stored");
  failing.apiKey = QStringLiteral("sk-typed");
  EXPECT_THROW(awaitTask(notifier->save(failing)), SettingsLockedException);
  EXPECT_EQ(source.value(), before) << "the stored record is published again";
  EXPECT_EQ(unloads.size(), 1);
}

TEST_F(AiSettingsNotifierTest, ADisposedNotifierStoresNothing) {
  loadStored();
  AiSettings next = source.value();
  next.apiKey = QStringLiteral("sk-late");
  next.model = QStringLiteral("late");
  // The session ends while the save runs (a watcher of its publish locks it).
  const auto ending = QObject::connect(&source, &AiSettingsSource::changed, [&] { notifier->dispose(); });
  awaitTask(notifier->save(next));
  QObject::disconnect(ending);
  EXPECT_NE(stored()["ai_model"], "late");
  EXPECT_FALSE(QByteArray::fromStdString(stored().dump()).contains("sk-late"));
  EXPECT_TRUE(unloads.isEmpty());

  next.model = QStringLiteral("later");
  awaitTask(notifier->save(next));
  EXPECT_NE(stored()["ai_model"], "later");
  EXPECT_FALSE(QByteArray::fromStdString(stored().dump()).contains("sk-late"));
}

TEST_F(AiSettingsNotifierTest, KeysLiveInTheCredentialStore) {
  store({{"ai_provider_id", "openai"}, {"ai_base_url", "https://api.openai.com/v1"}, {"ai_api_key", "sk-old"}});
  AiSettings loaded = loadStored();
  EXPECT_EQ(loaded.apiKey, QStringLiteral("sk-old")) << "read from the settings map without a credential row";

  loaded.workspaceId = QStringLiteral(" ws-1 ");
  awaitTask(notifier->save(loaded));
  EXPECT_EQ(stored()["ai_api_key"], "");
  EXPECT_EQ(credentials().readAll(QStringLiteral("openai")),
            (QMap<QString, QString>{{QStringLiteral("apiKey"), QStringLiteral("sk-old")}, {QStringLiteral("workspaceId"), QStringLiteral("ws-1")}}));
  EXPECT_EQ(loadStored().workspaceId, QStringLiteral("ws-1"));

  AiSettings cleared = source.value();
  cleared.apiKey = QStringLiteral("  ");
  awaitTask(notifier->save(cleared));
  EXPECT_EQ(credentials().get(QStringLiteral("openai"), QStringLiteral("apiKey")), std::nullopt) << "an empty key deletes the row";
}

TEST_F(AiSettingsNotifierTest, UnreadableCredentialsLoadAsNoneAndAreKeptUntilAKeyIsTyped) {
  store({{"ai_provider_id", "anthropic"}, {"ai_base_url", "https://api.anthropic.com/v1"}});
  credentials().put(QStringLiteral("anthropic"), QStringLiteral("apiKey"), QStringLiteral("sk-ant"));
  credentialsFail = true;
  const AiSettings loaded = loadStored();
  EXPECT_TRUE(loaded.loaded);
  EXPECT_EQ(loaded.apiKey, QString());
  EXPECT_TRUE(notifier->credentialsUnreadable(QStringLiteral("anthropic")));

  credentialsFail = false;
  AiSettings next = loaded;
  next.model = QStringLiteral("claude-x");
  awaitTask(notifier->save(next));
  EXPECT_EQ(credentials().get(QStringLiteral("anthropic"), QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-ant")));

  next.apiKey = QStringLiteral("sk-new");
  awaitTask(notifier->save(next));
  EXPECT_EQ(credentials().get(QStringLiteral("anthropic"), QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-new")));
  EXPECT_FALSE(notifier->credentialsUnreadable(QStringLiteral("anthropic")));
}

TEST_F(AiSettingsNotifierTest, LegacyPlainPreferencesLeaveTheClearTextFileAtEveryLoad) {
  struct Case {
    const char* name;
    SettingsMap stored;
    QString provider;
    QString baseUrl;
    QString model;
    bool useMapContext;
  };
  const QList<Case> cases = {
      {"a map without an address takes them all", SettingsMap::object(), QStringLiteral("lmstudio"), kLmStudio,
       QStringLiteral("legacy-model"), false},
      {"a map with an address keeps its own", {{"ai_base_url", "https://api.openai.com/v1"}, {"ai_provider_id", "openai"}},
       QStringLiteral("openai"), QStringLiteral("https://api.openai.com/v1"), QStringLiteral("qwen2.5:7b"), true},
  };
  const QString iniPath = root.filePath(QStringLiteral("preferences.ini"));
  for (const Case& c : cases) {
    store(c.stored);
    credentials().remove(c.provider, QStringLiteral("apiKey"));
    app->preferences.writeString(QStringLiteral("ai_base_url"), kLmStudio);
    app->preferences.writeString(QStringLiteral("ai_api_key"), QStringLiteral("sk-legacy"));
    app->preferences.writeString(QStringLiteral("ai_model"), QStringLiteral("legacy-model"));
    app->preferences.writeString(QStringLiteral("ai_use_map_context"), QStringLiteral("false"));

    const AiSettings loaded = loadStored();
    EXPECT_EQ(loaded.providerId, c.provider) << c.name;
    EXPECT_EQ(loaded.baseUrl, c.baseUrl) << c.name;
    EXPECT_EQ(loaded.model, c.model) << c.name;
    EXPECT_EQ(loaded.useMapContext, c.useMapContext) << c.name;
    EXPECT_EQ(loaded.apiKey, QStringLiteral("sk-legacy")) << c.name;
    EXPECT_EQ(credentials().get(c.provider, QStringLiteral("apiKey")), std::optional<QString>(QStringLiteral("sk-legacy"))) << c.name;
    EXPECT_NE(stored().value("ai_api_key", SettingsMap("")), "sk-legacy") << c.name;
    for (const char* key : {"ai_base_url", "ai_api_key", "ai_model", "ai_use_map_context"})
      EXPECT_EQ(preferenceOnDisk(QString::fromLatin1(key)), std::nullopt) << c.name << " " << key;
    QFile ini(iniPath);
    ASSERT_TRUE(!ini.exists() || ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("sk-legacy")) << c.name;
  }
}

TEST_F(AiSettingsNotifierTest, WithoutACredentialStoreALegacyKeyIsSealedInTheSettings) {
  makeNotifier();
  notifier->dispose();
  app->preferences.writeString(QStringLiteral("ai_base_url"), kOllama);
  app->preferences.writeString(QStringLiteral("ai_api_key"), QStringLiteral("sk-legacy"));
  awaitTask(notifier->load());
  EXPECT_EQ(stored()["ai_api_key"], "sk-legacy");
  EXPECT_EQ(preferenceOnDisk(QStringLiteral("ai_api_key")), std::nullopt);
}

TEST_F(AiSettingsNotifierTest, ASaveThatUsesTheUnloadedModelAgainForgetsIt) {
  loadStored();
  notifier->setStaleLoadedModel(StaleLoadedModel{QStringLiteral("ollama"), kOllama, QStringLiteral("llama3.2")});
  AiSettings other = source.value();
  other.model = QStringLiteral("mistral");
  awaitTask(notifier->save(other));
  EXPECT_TRUE(notifier->staleLoadedModel().has_value());
  other.model = QStringLiteral("llama3.2");
  awaitTask(notifier->save(other));
  EXPECT_FALSE(notifier->staleLoadedModel().has_value());
}

} // namespace
} // namespace corvane
