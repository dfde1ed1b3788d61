/*
 * Checks which model gets unloaded when the AI settings are saved. Pure comparisons come first:
 * they decide whether the old model is stale and whether the record of the last loaded model still
 * matches the settings. The fixture then performs whole saves against a loopback server and reads
 * the unload requests it received. Two memories carry over from one save to the next, the last
 * loaded record and the last unloaded model, and several tests save twice or set the record
 * beforehand to see how they work together.
 */
#include "runtimes/lm_studio_socket.h"
#include "runtimes/model_activities.h"
#include "runtimes/model_unload.h"
#include "runtimes/settings_change_unload.h"
#include "support/await_task.h"
#include "support/captured_log.h"
#include "support/loopback_http_server.h"
#include "support/ollama_unloads.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;

// Also builds settings for hosted providers, despite its name. With loaded set to false they stand
// for settings never read from the store, which name no stale model.
AiSettings local(const QString& provider, const QString& endpoint, const QString& model, bool loaded = true) {
  return AiSettings::defaults().copyWith({.baseUrl = endpoint, .model = model, .loaded = loaded, .providerId = provider});
}

TEST(SettingsChangeComparisons, TheStaleModelIsTheOldLocalOneUnlessTheSameModelStaysInUse) {
  const QString at = "http://127.0.0.1:11434/v1";
  struct Case {
    const char* name;
    AiSettings old;
    AiSettings next;
    std::optional<StaleLoadedModel> stale;
  };
  // Provider, endpoint and model are compared after trimming, and the endpoint also without regard
  // to case, a closing slash or the /v1 ending. A stale result carries the trimmed old values but
  // keeps its /v1: " m " comes back as "m".
  const QList<Case> cases = {
      {"never read from the store", local("ollama", at, "m", false), local("ollama", at, "n"), std::nullopt},
      {"a hosted provider before", local("openai", at, "m"), local("ollama", at, "n"), std::nullopt},
      {"no model before", local("ollama", at, "  "), local("ollama", at, "n"), std::nullopt},
      {"no endpoint before", local("ollama", " ", "m"), local("ollama", at, "n"), std::nullopt},
      {"the same model", local("ollama", at, "m"), local("ollama", at, " m "), std::nullopt},
      {"the endpoint without /v1", local("ollama", at, "m"), local("ollama", "http://127.0.0.1:11434/", "m"), std::nullopt},
      {"the endpoint in capitals", local("ollama", at, "m"), local("ollama", "HTTP://127.0.0.1:11434/V1", "m"), std::nullopt},
      {"another model", local("ollama", " " + at + " ", " m "), local("ollama", at, "n"), StaleLoadedModel{"ollama", at, "m"}},
      {"another runtime", local("ollama", at, "m"), local("lmstudio", at, "m"), StaleLoadedModel{"ollama", at, "m"}},
      {"another port", local("lmstudio", at, "m"), local("lmstudio", "http://127.0.0.1:1234/v1", "m"), StaleLoadedModel{"lmstudio", at, "m"}},
      {"to a hosted provider", local("lmstudio", at, "m"), local("openai", "https://api.openai.com/v1", "gpt"),
       StaleLoadedModel{"lmstudio", at, "m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(staleLoadedModelAfterChange(c.old, c.next), c.stale);
  }
}

TEST(SettingsChangeComparisons, TheLastLoadedRecordStaysUnlessTheSettingsUseIt) {
  const StaleLoadedModel record{"ollama", "http://127.0.0.1:11434/v1", "m"};
  EXPECT_EQ(clearIfCurrent(std::nullopt, local("ollama", record.endpoint, "m")), std::nullopt);
  // Both names mean this machine, but endpoints are compared as text and not resolved, so the
  // record stays.
  EXPECT_EQ(clearIfCurrent(record, local("ollama", "http://LOCALHOST:11434", "m")), record);  // another host name is another place
  // The settings use the recorded model, blanks aside, so the record is dropped.
  EXPECT_EQ(clearIfCurrent(record, local("ollama", "http://127.0.0.1:11434", " m")), std::nullopt);
  EXPECT_EQ(clearIfCurrent(record, local("ollama", record.endpoint, "n")), record);
  EXPECT_EQ(clearIfCurrent(record, local("lmstudio", record.endpoint, "m")), record);
  EXPECT_TRUE(isLastUnloaded(StaleLoadedModel{"ollama", "http://127.0.0.1:11434/V1/", "m"}, record));
  EXPECT_FALSE(isLastUnloaded(std::nullopt, record));
  // Unlike the endpoint, the model name is compared with its case.
  EXPECT_FALSE(isLastUnloaded(StaleLoadedModel{"ollama", record.endpoint, "M"}, record));
}

// The saves against an Ollama on this machine (a loopback server), with LM Studio's real driver
// asked at the same address when the chase goes on.
class SettingsChangeUnloadTest : public ::testing::Test {
 protected:
  SettingsChangeUnloadTest() { test::capturedLog(); }
  QString endpoint() const { return server.baseUrl() + "v1"; }
  QStringList unloadedModels() const { return test::ollamaUnloads(server); }
  // The callbacks read and write the fixture's members at the time of the call, so a test can
  // change alive or lastUnloaded between saves, and what one save remembers is there for the next.
  UnloadMemory memory() {
    return {.alive = [this] { return alive; },
            .lastUnloaded = [this] { return lastUnloaded; },
            .rememberUnloaded = [this](StaleLoadedModel model) { lastUnloaded = std::move(model); }};
  }
  void save(const AiSettings& old, const AiSettings& saved) { awaitTask(changes.unloadAfterSettingsSave(old, saved, memory())); }
  QString logSince(qsizetype start) const { return test::capturedLog().mid(start); }

  // Members are built in this order. The unloader needs the drivers and activities, and changes
  // needs the unloader and the record, so neither may move above what it is built from.
  test::LoopbackHttpServer server{false};
  LocalRuntimeDrivers drivers = LocalRuntimeDrivers::standard(LmStudioSocket::defaultPasskey());
  ModelActivities activities;
  ModelUnloader unloader{drivers, activities, 2s};
  LastLoadedLocalModel lastLoaded;
  SettingsChangeUnload changes{unloader, lastLoaded};
  bool alive = true;
  std::optional<StaleLoadedModel> lastUnloaded;
};

TEST_F(SettingsChangeUnloadTest, AModelChangeUnloadsTheOldModelOnceAndASecondSaveNothing) {
  // The answer done: true is what counts as freed.
  server.respond("/api/generate", {.body = R"({"done":true})"});
  const AiSettings old = local("ollama", endpoint(), "qwen2.5:7b");
  const AiSettings next = local("ollama", endpoint(), "llama3.2");
  lastLoaded.set(StaleLoadedModel{"ollama", endpoint(), "qwen2.5:7b"});
  // Collects each published activity, with "none" for its end, so an activity left hanging would
  // be missing that last entry.
  QStringList titles;
  QObject::connect(&activities, &ModelActivities::changed, [&](const std::optional<ModelActivity>& current) {
    titles << (current ? activityTitle(*current) : QString("none"));
  });

  save(old, next);
  // The old model is both the recorded one and the one in the old settings, yet it is unloaded
  // once.
  EXPECT_EQ(unloadedModels(), QStringList{"qwen2.5:7b"});
  EXPECT_EQ(titles, (QStringList{"Unloading qwen2.5:7b from memory…", "none"}));
  // Freed, so the record is cleared; the unloaded model is remembered instead.
  EXPECT_EQ(lastLoaded.value(), std::nullopt);
  EXPECT_EQ(lastUnloaded, (StaleLoadedModel{"ollama", endpoint(), "qwen2.5:7b"}));

  const qsizetype start = test::capturedLog().size();
  // Old and new settings are equal here, as when a save changes nothing about the model.
  save(next, next);
  EXPECT_EQ(unloadedModels(), QStringList{"qwen2.5:7b"});
  EXPECT_TRUE(logSince(start).contains("[unload] last loaded recorded=false"));
  EXPECT_TRUE(logSince(start).contains("[unload] nothing stale"));
}

TEST_F(SettingsChangeUnloadTest, AModelNotFreedIsForgottenByTheNextSaveWithoutAnotherUnload) {
  // Neither runtime frees it and neither holds anything in memory.
  server.respond("/api/generate", {.body = R"({"done":false})"});
  // An empty list of running models means there is nothing in memory that a further unload could
  // free.
  server.respond("/api/ps", {.body = R"({"models":[]})"});
  const AiSettings old = local("ollama", endpoint(), "a");
  const AiSettings next = local("ollama", endpoint(), "b");
  lastLoaded.set(StaleLoadedModel{"ollama", endpoint(), "a"});
  save(old, next);
  EXPECT_EQ(unloadedModels(), QStringList{"a"});
  // The model was not confirmed as freed, so the record survives this save.
  EXPECT_TRUE(lastLoaded.value());
  save(next, next);
  EXPECT_EQ(unloadedModels(), QStringList{"a"});
  // The second save gives the record up without sending another unload, so a model that cannot be
  // freed is not asked for again and again.
  EXPECT_EQ(lastLoaded.value(), std::nullopt);
}

TEST_F(SettingsChangeUnloadTest, TheModelLastUsedAndTheOldSettingsModelAreEachUnloadedOnce) {
  server.respond("/api/generate", {.body = R"({"done":true})"});
  lastLoaded.set(StaleLoadedModel{"ollama", endpoint(), "used-in-a-chat"});
  save(local("ollama", endpoint(), "a"), local("ollama", endpoint(), "b"));
  // The recorded model goes first, then the one from the old settings. They differ, so both are
  // asked for, and the later one is what is remembered.
  EXPECT_EQ(unloadedModels(), (QStringList{"used-in-a-chat", "a"}));
  EXPECT_EQ(lastUnloaded, (StaleLoadedModel{"ollama", endpoint(), "a"}));
}

TEST_F(SettingsChangeUnloadTest, KeepingTheModelWhileTheEndpointDiffersInFormUnloadsNothing) {
  lastLoaded.set(StaleLoadedModel{"ollama", endpoint(), "m"});
  const QString upper = server.baseUrl().toUpper();
  // The base address ends in a slash, so the three forms are: no /v1, capitals with V1 and a
  // closing slash, and capitals without V1.
  for (const QString& saved : {server.baseUrl(), upper + "V1/", upper}) {
    SCOPED_TRACE(saved.toStdString());
    const qsizetype start = test::capturedLog().size();
    save(local("ollama", endpoint(), "m"), local("ollama", saved, "m"));
    EXPECT_TRUE(logSince(start).contains("[unload] nothing stale was=ollama wasModel=m"));
    EXPECT_TRUE(logSince(start).contains("[unload] last loaded model=m"));
  }
  // Not a single request, so the runtime is not even asked what it holds.
  EXPECT_TRUE(server.requests().isEmpty());
  // The record has to stay, because the model is still in use and a later change must be able to
  // unload it.
  EXPECT_TRUE(lastLoaded.value());
}

TEST_F(SettingsChangeUnloadTest, NothingIsUnloadedOnceTheSettingsSessionHasEnded) {
  // The same change of model leads to an unload in the tests above, so the ended session is what
  // prevents it here.
  alive = false;
  lastLoaded.set(StaleLoadedModel{"ollama", endpoint(), "a"});
  save(local("ollama", endpoint(), "a"), local("ollama", endpoint(), "b"));
  EXPECT_TRUE(server.requests().isEmpty());
  // No activity is left showing either.
  EXPECT_FALSE(activities.current());
}

} // namespace
} // namespace corvane::runtimes
