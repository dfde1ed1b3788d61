/*
 * Runs the on-device search against a real store: a test inserts nodes by SQL, picks a model, then
 * calls prepare, which fills in missing node vectors, and rank, which returns the matching node
 * ids. A stored index key names the model the vectors belong to, and a change of model clears the
 * vectors of all maps. Several tests swap in an embedder that can be held, so that an edit, a
 * cancel or a model switch lands while a node is being embedded. The tests then read the database
 * to see which vectors were kept.
 */
#include "articles/search/on_device_semantic_search.h"

#include "articles/embedding/create_embedder.h"
#include "articles/embedding/embedding_vectors.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/search/embedding_progress.h"
#include "articles/search/node_embedding_rows.h"
#include "editor/screen/find_in_map_controller.h"
#include "model/commands/database_work_queue.h"
#include "platform/onnx_runtime.h"
#include "settings/ai_settings_source.h"
#include "settings/tracked_settings.h"
#include "storage/sql/connection.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {
namespace {

using test::awaitTask;
using test::waitUntil;
using namespace std::chrono_literals;

const QString kSentence = QStringLiteral("all-minilm-l6-v2");
const QString kHashing = QStringLiteral("local-hash-384");

// One runtime serves all tests that need the real model, built on first use. It is given a single
// library path.
OnnxRuntime& realRuntime() {
  static OnnxRuntime runtime({QStringLiteral(CORVANE_TEST_ONNXRUNTIME_LIBRARY)}, OnnxRuntime::Search::candidatesOnly);
  return runtime;
}

// A hashing embedder that counts its calls and, while held, blocks each one until released.
class GatedEmbedder : public TextEmbedder {
 public:
  bool load() override { return true; }
  std::vector<float> embed(const QString& text) override {
    std::unique_lock lock(mutex_);
    // The text and the count are recorded before the wait, so a test that sees entered() rise
    // knows that this call has arrived, and can tell its text, while it is still blocked.
    texts_ << text;
    ++entered_;
    // Waiting gives up the mutex, which is what lets the test thread call entered(), texts() and
    // release() meanwhile. The condition is checked first, so an embedder that is not held never
    // blocks here.
    opened_.wait(lock, [this] { return !held_; });
    // Returns real hashing vectors, so ranking still gives meaningful results in the tests that
    // use this class.
    return HashingEmbedder().embed(text);
  }
  void dispose() override {}

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      held_ = false;
    }
    // Notified after the inner block has dropped the lock, so a woken worker can take the mutex at
    // once.
    opened_.notify_all();
  }
  int entered() const {
    std::lock_guard lock(mutex_);
    return entered_;
  }
  QStringList texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  // Mutable because the const getters lock it too.
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool held_ = false;
  int entered_ = 0;
  QStringList texts_;
};

// Records what a run reports. A started value of -1 means that indexing never began, which differs
// from a run that began with zero nodes. Setting stop is how a test cancels a run.
struct Reporter : SemanticSearchReporter {
  bool stop = false;
  int started = -1;
  QList<int> indexedCounts;
  bool finished = false;
  QStringList chosen;
  bool stopped() const override { return stop; }
  void modelChosen(const QString& model) override { chosen << model; }
  void indexingStarted(int total) override { started = total; }
  void indexed(int done, int) override { indexedCounts << done; }
  void indexingFinished() override { finished = true; }
};

class OnDeviceSemanticSearchTest : public ::testing::Test {
 protected:
  OnDeviceSemanticSearchTest() {
    app->startAndSettle();
    awaitTask(app->session.protectWithPassphrase(QStringLiteral("semantic search 42"), std::nullopt, false));
    // Creates two maps with one sheet each, "m" with "m-s" and "other" with "other-s". The second
    // lets tests see effects outside the sheet being searched. Nodes refer to these ids, so they
    // must exist before addNode is called.
    for (const char* map : {"m", "other"}) {
      db().execute(QStringLiteral("INSERT INTO maps (id, title, source_format, created_at, modified_at) VALUES (?, 'Map', 'native', 1, 1)"),
                   {QString::fromLatin1(map)});
      db().execute(QStringLiteral("INSERT INTO sheets (id, map_id, title, root_node_id) VALUES (?, ?, 'S', '')"),
                   {QString::fromLatin1(map) + QStringLiteral("-s"), QString::fromLatin1(map)});
    }
  }

  sql::Connection& db() { return app->database.connection(); }

  // The map id is the part of the sheet id before the first hyphen, so "other-s" gives "other"; a
  // sheet id that breaks this pattern would name the wrong map. No embedding is inserted, so a new
  // node counts as not yet indexed. An empty note is stored as NULL.
  void addNode(const QString& id, const QString& text, const QString& sheet = QStringLiteral("m-s"),
               const QString& note = {}) {
    db().execute(QStringLiteral("INSERT INTO nodes (id, map_id, sheet_id, node_text, note_html, created_at, modified_at) "
                                "VALUES (?, ?, ?, ?, ?, 1, 1)"),
                 {id, sheet.section(QLatin1Char('-'), 0, 0), sheet, text,
                  note.isEmpty() ? sql::SqlValue() : sql::SqlValue(note)});
  }

  // Gives nullopt both for a null vector and for an id with no row, so a mistyped id looks like a
  // node without a vector.
  std::optional<QByteArray> vectorOf(const QString& id) {
    const auto rows = db().selectRows(QStringLiteral("SELECT embedding FROM nodes WHERE id = ?"), {id});
    // Named: a pointer into the row copy `value` returns would outlive that copy.
    const auto embedding = rows.value(0).value(QStringLiteral("embedding"));
    if (const auto* blob = std::get_if<QByteArray>(&embedding)) return *blob;
    return std::nullopt;
  }
  // Counts over all maps, not just the searched sheet.
  int vectorCount() {
    return int(std::get<qint64>(db().selectRows(QStringLiteral("SELECT COUNT(*) AS n FROM nodes WHERE embedding IS NOT NULL"))
                                    .value(0)[QStringLiteral("n")]));
  }
  // Reads the key from the stored settings and not from the in-memory index state, so it shows
  // what a run has really saved. The value is the model name, a colon and a number, such as
  // "local-hash-384:1".
  std::optional<std::string> indexKey() {
    const SettingsMap map = app->settings.readSettings();
    if (!map.contains("ai_embedding_index")) return std::nullopt;
    return map["ai_embedding_index"].get<std::string>();
  }

  void useModel(const QString& model) {
    AiSettings settings = AiSettings::defaults();
    // Marks the record as loaded, so the search takes the model from it and not from the store.
    settings.loaded = true;
    settings.embeddingModel = model;
    ai.set(settings);
  }

  // Searches made in one test share the fixture's index state, so a change made through one, or by
  // the test itself, is seen by the others. The default factory captures the fixture, which must
  // outlive the search.
  std::unique_ptr<OnDeviceSemanticSearch> makeSearch(std::function<std::shared_ptr<TextEmbedder>(const QString&)> make = {}) {
    if (!make) make = [this](const QString& model) { return createEmbedder(model, realRuntime(), dataFolder); };
    return std::make_unique<OnDeviceSemanticSearch>(
        OnDeviceSearchServices{database, queue, tracked, ai, index, std::move(make)});
  }

  static SemanticSearchRequest request(const QString& query) { return {QStringLiteral("m"), QStringLiteral("m-s"), query, {}}; }

  QStringList search(OnDeviceSemanticSearch& s, const QString& query, Reporter& reporter) {
    // The temporary request lives until awaitTask returns, so it outlasts the task here. A test
    // that keeps the task in a variable and awaits it later needs a named request. Ranking comes
    // second because it depends on the vectors that prepare stores.
    awaitTask(s.prepare(request(query), reporter));
    return awaitTask(s.rank(request(query)));
  }

  // Members are built in this order and destroyed in reverse. The app needs the folder and the
  // secure storage, and the members after it refer to the app, so moving one up could leave it
  // with something not yet built.
  QTemporaryDir root;
  test::MemorySecureStorage secureStorage;
  std::unique_ptr<test::StoreApp> app = std::make_unique<test::StoreApp>(root.path(), secureStorage);
  AppDatabase database{app->database};
  DatabaseWorkQueue queue{database};
  TrackedSettings tracked{app->settings};
  AiSettingsSource ai;
  EmbeddingIndexState index;
  QString dataFolder = QStringLiteral(CORVANE_TEST_EMBEDDING_MODELS) + QStringLiteral("/sentence");
};

TEST_F(OnDeviceSemanticSearchTest, SentenceModelRanksTheSynonymFirstAndStoresEveryVector) {
  useModel(kSentence);
  addNode(QStringLiteral("flowers"), QStringLiteral("garden flowers"));
  addNode(QStringLiteral("car"), QStringLiteral("car repair"));
  addNode(QStringLiteral("bank"), QStringLiteral("river bank"));
  auto s = makeSearch();
  Reporter reporter;
  // "automobile" shares no word with any node, so only closeness of meaning in the model can put
  // "car" first.
  const QStringList ranked = search(*s, QStringLiteral("automobile"), reporter);
  ASSERT_FALSE(ranked.isEmpty());
  EXPECT_EQ(ranked.front(), QStringLiteral("car"));
  EXPECT_EQ(reporter.started, 3);
  EXPECT_EQ(reporter.indexedCounts, (QList<int>{1, 2, 3}));
  EXPECT_TRUE(reporter.finished);
  EXPECT_EQ(vectorCount(), 3);
  // The test model's vectors have 8 numbers; a different model file would change this.
  EXPECT_EQ(bytesToEmbedding(*vectorOf(QStringLiteral("car")))->size(), 8u);
  EXPECT_EQ(indexKey(), "all-minilm-l6-v2:2");
}

TEST_F(OnDeviceSemanticSearchTest, AModelThatCannotLoadWritesNothing) {
  addNode(QStringLiteral("car"), QStringLiteral("car repair"));
  addNode(QStringLiteral("kept"), QStringLiteral("kept"), QStringLiteral("other-s"));
  // This vector is on another map, and no index key is stored. Its survival shows that the model
  // is loaded before any vector is cleared, so a failed load costs nothing.
  db().execute(QStringLiteral("UPDATE nodes SET embedding = ? WHERE id = 'kept'"), {embeddingToBytes({1.0f})});
  useModel(kSentence);

  QTemporaryDir broken;
  QDir().mkpath(broken.filePath(QStringLiteral("assets/models")));
  QFile::copy(embeddingVocabularyPath(dataFolder), embeddingVocabularyPath(broken.path()));
  QFile::copy(embeddingModelPath(dataFolder), embeddingModelPath(broken.path()));
  // The vocabulary is copied whole and only the model is cut to 100 bytes, so the failure comes
  // from the model file.
  QFile::resize(embeddingModelPath(broken.path()), 100);
  // With an empty candidate list and candidatesOnly, there is no library to load, even where the
  // machine has one installed.
  OnnxRuntime noRuntime({}, OnnxRuntime::Search::candidatesOnly);
  const QString noOutput = QStringLiteral(CORVANE_TEST_EMBEDDING_MODELS) + QStringLiteral("/no_output");
  const std::pair<const char*, std::function<std::shared_ptr<TextEmbedder>(const QString&)>> cases[] = {
      {"no output", [&](const QString& m) { return createEmbedder(m, realRuntime(), noOutput); }},
      {"truncated", [&](const QString& m) { return createEmbedder(m, realRuntime(), broken.path()); }},
      {"no runtime", [&](const QString& m) { return createEmbedder(m, noRuntime, dataFolder); }},
  };
  for (const auto& [name, make] : cases) {
    auto s = makeSearch(make);
    Reporter reporter;
    try {
      awaitTask(s->prepare(request(QStringLiteral("car")), reporter));
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << name << " loaded";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "Embedding model failed to load: all-minilm-l6-v2") << name;
    }
    EXPECT_EQ(reporter.started, -1) << name;
    EXPECT_EQ(vectorOf(QStringLiteral("kept")), embeddingToBytes({1.0f})) << name;  // not cleared
    EXPECT_EQ(vectorOf(QStringLiteral("car")), std::nullopt) << name;
    EXPECT_EQ(indexKey(), std::nullopt) << name;
  }
}

TEST_F(OnDeviceSemanticSearchTest, ModelSwitchClearsEveryVectorOnceAndLaterSearchesEmbedOnlyTheQuery) {
  auto embedder = std::make_shared<GatedEmbedder>();
  addNode(QStringLiteral("a"), QStringLiteral("car repair"));
  addNode(QStringLiteral("b"), QStringLiteral("garden"));
  addNode(QStringLiteral("elsewhere"), QStringLiteral("car"), QStringLiteral("other-s"));
  db().execute(QStringLiteral("UPDATE nodes SET embedding = ? WHERE id = 'elsewhere'"), {embeddingToBytes({1.0f})});
  // The stored key names the other model, which is what makes the first search a switch.
  awaitTask(tracked.writeKeyTracked("ai_embedding_index", SettingsMap("all-minilm-l6-v2:2")));
  useModel(kHashing);
  auto s = makeSearch([embedder](const QString&) { return embedder; });
  Reporter first;
  // "garden" is left out of the result altogether, not just ranked last.
  EXPECT_EQ(search(*s, QStringLiteral("cars"), first), QStringList{QStringLiteral("a")});
  EXPECT_EQ(vectorOf(QStringLiteral("elsewhere")), std::nullopt);  // the other sheet's vector went too
  EXPECT_EQ(embedder->entered(), 3);                                // two nodes, one query
  EXPECT_EQ(indexKey(), "local-hash-384:1");

  Reporter second;
  EXPECT_EQ(search(*s, QStringLiteral("cars"), second), QStringList{QStringLiteral("a")});
  EXPECT_EQ(embedder->entered(), 4);  // the query only
  EXPECT_EQ(second.started, -1);
  // Only the two nodes of the searched sheet have vectors again. The cleared one on the other map
  // stays null until its own sheet is searched.
  EXPECT_EQ(vectorCount(), 2);
}

TEST_F(OnDeviceSemanticSearchTest, AnEditedNodeReEmbedsAloneAndOneEditedWhileEmbeddedStaysNull) {
  auto embedder = std::make_shared<GatedEmbedder>();
  useModel(kHashing);
  addNode(QStringLiteral("a"), QStringLiteral("alpha"));
  addNode(QStringLiteral("b"), QStringLiteral("beta"));
  auto s = makeSearch([embedder](const QString&) { return embedder; });
  Reporter reporter;
  search(*s, QStringLiteral("alpha"), reporter);
  ASSERT_EQ(vectorCount(), 2);

  // An edit clears the node's vector; only that node is embedded again.
  db().execute(QStringLiteral("UPDATE nodes SET node_text = 'gamma', embedding = NULL WHERE id = 'b'"));
  const int before = embedder->entered();
  Reporter again;
  search(*s, QStringLiteral("gamma"), again);
  EXPECT_EQ(again.started, 1);
  // The first "gamma" is the text of the edited node and the second is the query. The unchanged
  // node does not appear.
  EXPECT_EQ(embedder->texts().mid(before), (QStringList{QStringLiteral("gamma"), QStringLiteral("gamma")}));

  // Renamed while its vector is computed: the vector is for the old text and is not stored.
  db().execute(QStringLiteral("UPDATE nodes SET embedding = NULL WHERE id = 'a'"));
  embedder->hold();
  Reporter third;
  // Taken before the run starts, because the embedder has already counted the earlier calls and
  // the wait below looks for exactly one more.
  const int entered = embedder->entered();
  // Named: the search reads the request after it first waits.
  const SemanticSearchRequest renamed = request(QStringLiteral("x"));
  auto prepared = s->prepare(renamed, third);
  ASSERT_TRUE(waitUntil([&] { return embedder->entered() == entered + 1; }));
  // The embedder blocks on its worker; the UI thread still runs its timers.
  bool ticked = false;
  QTimer::singleShot(5, [&] { ticked = true; });
  ASSERT_TRUE(waitUntil([&] { return ticked; }));
  // The update leaves the embedding null, as it already was, so the run can notice the edit only
  // by comparing the text. The null also means a later search will pick the node up again.
  db().execute(QStringLiteral("UPDATE nodes SET node_text = 'renamed' WHERE id = 'a'"));
  embedder->release();
  awaitTask(std::move(prepared));
  EXPECT_EQ(vectorOf(QStringLiteral("a")), std::nullopt);
}

TEST_F(OnDeviceSemanticSearchTest, CancelStoresTheNodeInFlightAndLeavesTheRestNull) {
  auto embedder = std::make_shared<GatedEmbedder>();
  useModel(kHashing);
  for (int i = 0; i < 4; ++i) addNode(QStringLiteral("n%1").arg(i), QStringLiteral("node %1").arg(i));
  auto s = makeSearch([embedder](const QString&) { return embedder; });
  embedder->hold();
  Reporter reporter;
  const SemanticSearchRequest nodes = request(QStringLiteral("node"));
  auto prepared = s->prepare(nodes, reporter);
  ASSERT_TRUE(waitUntil([&] { return embedder->entered() == 1; }));
  // The flag must be set before the release. The other way round, the run could move on to the
  // next node before it saw the stop.
  reporter.stop = true;  // Cancel while the first node is embedded
  embedder->release();
  awaitTask(std::move(prepared));
  EXPECT_TRUE(vectorOf(QStringLiteral("n0")).has_value());
  EXPECT_EQ(vectorCount(), 1);
  // The vector of n0 is stored but not reported, since the stop was seen in between. Nodes n1 to
  // n3 stay null.
  EXPECT_TRUE(reporter.indexedCounts.isEmpty());
  EXPECT_FALSE(reporter.finished);
}

TEST_F(OnDeviceSemanticSearchTest, AStopAfterAStoreStillStoresTheNodeAlreadySentAndNoMore) {
  // Stops the run as the first vector is reported, when the next node is already being embedded.
  struct StopAfterFirst : Reporter {
    void indexed(int done, int total) override {
      // The base call comes first so that the count which triggers the stop is still recorded.
      Reporter::indexed(done, total);
      stop = true;
    }
  };
  auto embedder = std::make_shared<GatedEmbedder>();
  useModel(kHashing);
  for (int i = 0; i < 4; ++i) addNode(QStringLiteral("n%1").arg(i), QStringLiteral("node %1").arg(i));
  auto s = makeSearch([embedder](const QString&) { return embedder; });
  StopAfterFirst reporter;
  awaitTask(s->prepare(request(QStringLiteral("node")), reporter));
  // The next node is sent to the embedder before the previous one is reported. So a stop at the
  // first report still leaves two texts embedded and two vectors stored, but only one count.
  EXPECT_EQ(embedder->texts(), (QStringList{"node 0", "node 1"}));
  EXPECT_TRUE(vectorOf(QStringLiteral("n1")).has_value());
  EXPECT_EQ(vectorCount(), 2);
  EXPECT_EQ(reporter.indexedCounts, QList<int>{1});
  EXPECT_FALSE(reporter.finished);
}

TEST_F(OnDeviceSemanticSearchTest, ANewerRunWithAnotherModelDropsTheOlderRunsNodeInFlight) {
  auto embedder = std::make_shared<GatedEmbedder>();
  useModel(kHashing);
  addNode(QStringLiteral("a"), QStringLiteral("alpha"));
  auto older = makeSearch([embedder](const QString&) { return embedder; });
  embedder->hold();
  Reporter reporter;
  const SemanticSearchRequest alpha = request(QStringLiteral("alpha"));
  auto prepared = older->prepare(alpha, reporter);
  ASSERT_TRUE(waitUntil([&] { return embedder->entered() == 1; }));
  // The run compares the shared model name with its own before it stores a vector, and this change
  // makes the two differ. Storing anyway would mix vectors of two models in one index.
  index.model = kSentence;  // what a newer run's switch of the index leaves
  reporter.stop = true;
  embedder->release();
  awaitTask(std::move(prepared));
  EXPECT_EQ(vectorOf(QStringLiteral("a")), std::nullopt);
}

// The write of a vector checked against the old model may still be on the background connection
// when a switch clears the vectors: the switch waits for it, so it cannot land after the clearing.
TEST_F(OnDeviceSemanticSearchTest, ASwitchAlsoClearsAVectorWhoseWriteWasUnderWayInTheBackground) {
  addNode(QStringLiteral("a"), QStringLiteral("alpha"));
  index.model = kHashing;
  // Holds the node as it was read, with its text, because the write below is tied to that row.
  const NodeEmbeddingRow row = awaitTask(unembeddedNodesOfSheet(database, QStringLiteral("m-s"))).value(0);
  // The background job spins until this turns true, which keeps the connection busy so that the
  // vector's write has to queue behind it. It is atomic because several threads use it.
  std::atomic<bool> open = false;
  (void)app->database.runInBackground([&open](sql::Connection&) {
    while (!open) std::this_thread::sleep_for(1ms);
  });
  bool settled = false;
  // At this moment the index still names the hashing model, so the check passes and the write goes
  // ahead. The switch begins only afterwards.
  storeNodeEmbedding(queue, row,
                     embeddingToBytes(HashingEmbedder().embed(QStringLiteral("alpha"))),
                     [this] { return index.model == kHashing; }, [&settled](std::exception_ptr) { settled = true; });
  // A separate thread has to open the gate, because the test thread is about to wait for the
  // switch, which itself waits for the blocked write. The 200 ms give the switch time to start
  // first.
  std::thread opener([&open] {
    std::this_thread::sleep_for(200ms);
    open = true;
  });
  awaitTask(ensureEmbeddingIndexVersion(tracked, database, index, kSentence));
  // A thread must be joined before it is destroyed, or the program terminates. It also uses a
  // local variable of this test.
  opener.join();
  // Waits until the write has reported its end. Checked earlier, the vector could be null simply
  // because the write had not landed.
  ASSERT_TRUE(waitUntil([&] { return settled; }));
  EXPECT_EQ(vectorOf(QStringLiteral("a")), std::nullopt);
}

TEST_F(OnDeviceSemanticSearchTest, ASecondSearchDuringIndexingEmbedsNoNodeTwiceAndShowsOnlyItsResults) {
  auto embedder = std::make_shared<GatedEmbedder>();
  useModel(kHashing);
  addNode(QStringLiteral("a"), QStringLiteral("alpha"));
  addNode(QStringLiteral("b"), QStringLiteral("beta"));
  addNode(QStringLiteral("c"), QStringLiteral("gamma"));
  EmbeddingProgressNotifier progress;
  auto controller = std::make_shared<FindInMapController>(
      QStringLiteral("m"), QStringLiteral("m-s"), makeSearch([embedder](const QString&) { return embedder; }),
      [](const QString&, const QString&) { return QList<MapNode>{}; }, progress);
  embedder->hold();
  auto first = controller->run(QStringLiteral("alpha"));
  ASSERT_TRUE(waitUntil([&] { return embedder->entered() == 1; }));
  auto second = controller->run(QStringLiteral("beta"));
  // The second run waits for the node in flight instead of embedding it again.
  EXPECT_FALSE(waitUntil([&] { return embedder->entered() > 1; }, 300ms));
  embedder->release();
  awaitTask(std::move(second));
  awaitTask(std::move(first));
  // "alpha" (the first run's node in flight) was kept; each node was embedded once, then the query.
  EXPECT_EQ(embedder->texts(), (QStringList{"alpha", "beta", "gamma", "beta"}));
  EXPECT_EQ(vectorCount(), 3);
  EXPECT_EQ(controller->state().query, QStringLiteral("beta"));
  EXPECT_EQ(controller->state().results, QStringList{QStringLiteral("b")});
}

TEST_F(OnDeviceSemanticSearchTest, IndexingAndClearingNeverReloadTheDocument) {
  MapDocumentProvider documents(database);
  documents.document(QStringLiteral("m"));
  QSignalSpy reloads(&documents, &MapDocumentProvider::changed);
  for (int i = 0; i < 200; ++i) addNode(QStringLiteral("n%1").arg(i), QStringLiteral("node %1").arg(i));
  reloads.clear();  // the test's own inserts above are map changes
  // A key for the other model makes this search clear the vectors before it indexes, so the reload
  // count covers both kinds of write.
  awaitTask(tracked.writeKeyTracked("ai_embedding_index", SettingsMap("all-minilm-l6-v2:2")));
  useModel(kHashing);
  auto s = makeSearch();
  Reporter reporter;
  search(*s, QStringLiteral("node 7"), reporter);
  EXPECT_EQ(reporter.started, 200);
  EXPECT_EQ(vectorCount(), 200);
  // 200 vectors were written to the nodes table, and none of those writes may count as a change to
  // the map.
  EXPECT_EQ(reloads.count(), 0);
}

TEST_F(OnDeviceSemanticSearchTest, ModelIsReadFromTheStoreBeforeTheRecordLoads) {
  awaitTask(tracked.writeKeyTracked("ai_embedding_model", SettingsMap("local-hash-384")));
  AiSettings settings = AiSettings::defaults();
  // The record and the store disagree on purpose: the record names the sentence model but is not
  // loaded yet, so the stored hashing model must win.
  settings.loaded = false;
  settings.embeddingModel = kSentence;
  ai.set(settings);
  QStringList made;
  auto s = makeSearch([&made](const QString& model) {
    made << model;
    return std::make_shared<HashingEmbedder>();
  });
  Reporter reporter;
  awaitTask(s->prepare(request(QStringLiteral("x")), reporter));
  EXPECT_EQ(reporter.chosen, QStringList{kHashing});
  // The sheet has no nodes, yet the model is still created, and exactly once.
  EXPECT_EQ(made, QStringList{kHashing});
  EXPECT_EQ(s->modelName(), kHashing);
}

} // namespace
} // namespace corvane
