/*
 * Checks how the hub ties stored settings to the corpus store: the on/off switch, the size cap,
 * the first-use record and the followed topics. Settings are written to disk first, then a hub is
 * made and loadAtUnlock() starts reading them, and requests made before that read ends have to
 * wait for it. Building a second hub over the same folder plays the part of an app restart.
 * Results are read back from the settings file as well as from the hub.
 */
#include "articles/corpus/article_data_hub.h"
#include "corpus_fixture.h"
#include "settings/tracked_settings.h"
#include "storage/store/session/session_key_slot.h"
#include "support/wait_until.h"

#include <QTimer>

namespace corvane::test {
namespace {

class ArticleDataHubTest : public CorpusFixture {
 protected:
  // The file and settings members are built on a still empty key slot; the key goes in here,
  // before any test body reads or writes settings.
  ArticleDataHubTest() { keys.set(MasterKey(QByteArray(32, '\x05'))); }

  std::unique_ptr<ArticleDataHub> makeHub() {
    return std::make_unique<ArticleDataHub>(
        settings, ArticleDataHub::Options{[this] { return data.path(); }, QUrl(server.baseUrl()), server.clientTls()});
  }
  void storeSettings(SettingsMap map) { awaitTask(file.writeSettings(std::move(map))); }
  // Reads through the file itself, so it shows what was really persisted and not what the hub
  // holds in memory.
  SettingsMap stored() { return file.readSettings(); }

  SessionKeySlot keys;
  // Order matters: the file refers to keys and the tracked settings refer to the file, so each is
  // declared after what it uses.
  SettingsFile file{keys, [this] { return data.path(); }};
  TrackedSettings settings{file};
};

TEST_F(ArticleDataHubTest, AfterARestartTheStoredSwitchGatesARequestMadeAtOnce) {
  serveDataset();
  storeSettings({{"paperwick_enabled", false}, {"paperwick_ever_used", true}});
  auto hub = makeHub();
  hub->loadAtUnlock();
  // The lambda may capture by reference because corpusFailureOf awaits the coroutine to its end
  // within this same statement.
  const CorpusException failure = corpusFailureOf([&]() -> QCoro::Task<> {
    QCoro::Task<std::shared_ptr<CorpusStore>> awaiting = hub->store();
    auto store = co_await awaiting;
    QCoro::Task<std::shared_ptr<ArticleCorpus>> opening = CorpusDataset(store).open();
    co_await opening;
  }());
  EXPECT_EQ(failure.failure(), CorpusFailure::disabled);
  // The gate must act before the network: a refused open sends no request at all.
  EXPECT_TRUE(server.requestedPaths().isEmpty());
}

TEST_F(ArticleDataHubTest, FirstCallersShareOneStoreMadeWithTheStoredCap) {
  storeSettings({{"paperwick_cap_bytes", 157286400}});
  auto hub = makeHub();
  hub->loadAtUnlock();
  // Both tasks are started before either is awaited, so the second call arrives while the first
  // may still be creating the store.
  QCoro::Task<std::shared_ptr<CorpusStore>> first = hub->store();
  QCoro::Task<std::shared_ptr<CorpusStore>> second = hub->store();
  auto a = awaitTask(std::move(first));
  auto b = awaitTask(std::move(second));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->capBytes(), 157286400);
  EXPECT_EQ(a->cacheFolder(), data.path() + "/corpus");
}

TEST_F(ArticleDataHubTest, SwitchingOffCancelsADownloadAndGatesLaterRequests) {
  serveDataset();
  const QByteArray body = QByteArray(R"({"a":")") + QByteArray(4000, 'x') + "\"}";
  const QString name = contentAddressedName(QStringLiteral("papers/slow"), body, false);
  // Twenty chunks with 200 ms delays take about 4 seconds, so switching off after 300 ms lands in
  // the middle of the download.
  server.respond("/topic-map/" + name.toUtf8(), CannedResponse{.body = body, .chunkDelay = std::chrono::milliseconds(200), .chunks = 20});
  storeSettings({{"paperwick_ever_used", true}});
  auto hub = makeHub();
  hub->loadAtUnlock();
  auto store = awaitTask(hub->store());
  // Runs inside the event loop that the fetch below is waiting in, which is why it is scheduled
  // before that call.
  QTimer::singleShot(300, [&] { awaitTask(hub->settings.setEnabled(false)); });
  EXPECT_EQ(corpusFailureOf(store->fetchFile(name)).failure(), CorpusFailure::cancelled);
  EXPECT_EQ(stored()["paperwick_enabled"], false);
  EXPECT_EQ(corpusFailureOf(store->fetchFile(name)).failure(), CorpusFailure::disabled);

  auto restarted = makeHub();
  restarted->loadAtUnlock();
  // The cancelled file must not have been entered in the index that a new store loads from disk.
  EXPECT_FALSE(awaitTask(restarted->store())->index().contains(name));
  EXPECT_FALSE(restarted->settings.value().enabled);
}

TEST_F(ArticleDataHubTest, FirstUseIsRecordedOnceAndTheCapReachesTheStoreAndItsSize) {
  serveDataset();
  auto hub = makeHub();
  hub->loadAtUnlock();
  auto store = awaitTask(hub->store());
  // No size is reported until the article data has been used for the first time.
  EXPECT_FALSE(hub->storeSize());
  int changes = 0;
  QObject::connect(&hub->settings, &ArticleDataSettingsNotifier::changed, [&] { ++changes; });
  open(store);
  // The record is written in the background, so the file is polled.
  EXPECT_TRUE(waitUntil([&] { return stored().value("paperwick_ever_used", false) == true; }));
  EXPECT_EQ(changes, 1);  // later uses note nothing
  awaitTask(hub->settings.setCapBytes(1000));
  EXPECT_EQ(store->capBytes(), 1000);
  EXPECT_EQ(hub->storeSize(), store->totalBytes());
  EXPECT_LT(*hub->storeSize(), 3000);  // evicted down to the last file kept
  EXPECT_EQ(stored()["paperwick_cap_bytes"], 1000);
}

TEST_F(ArticleDataHubTest, TopicChangesWaitForTheLoadAndAddToTheStoredHits) {
  storeSettings({{"paperwick_topic_hits", {{"cs.AI", 2}}}, {"paperwick_pinned", {"q-bio"}}, {"other", 1}});
  auto hub = makeHub();
  hub->loadAtUnlock();
  QCoro::Task<> hits = hub->topics.recordHits({"cs.AI", "cs.AI", "math.CO"});
  QCoro::Task<> pinning = hub->topics.pin(QStringLiteral("astro-ph"));
  awaitTask(std::move(hits));
  awaitTask(std::move(pinning));
  // A topic repeated within one call counts once: cs.AI goes from 2 to 3, not 4. Had the hits not
  // waited for the load, the stored 2 would be missing.
  EXPECT_EQ(hub->topics.value().counts, (QMap<QString, qint64>{{"cs.AI", 3}, {"math.CO", 1}}));
  SettingsMap map = stored();
  EXPECT_EQ(map["paperwick_topic_hits"], SettingsMap({{"cs.AI", 3}, {"math.CO", 1}}));
  EXPECT_EQ(map["paperwick_pinned"], SettingsMap({"astro-ph", "q-bio"}));
  // Unrelated keys must survive the topic writes.
  EXPECT_EQ(map["other"], 1);
  awaitTask(hub->topics.unpin(QStringLiteral("q-bio")));
  EXPECT_EQ(stored()["paperwick_pinned"], SettingsMap({"astro-ph"}));
}

} // namespace
} // namespace corvane::test
