/*
 * Drives CorpusStore and CorpusDataset through downloads from a loopback server into a cache
 * folder on disk, then checks the returned data, the index, the stored files and the number of
 * requests. Files to serve and limits such as fileCeiling and capBytes are set before the store is
 * created. Failures are judged by their kind, from failure(), together with the stage that reports
 * them, from at(). Tests that need a hook, a clock or a dead address change the options and call
 * CorpusStore::create themselves.
 */
#include "corpus_fixture.h"

#include "app/log/errors.h"
#include "support/wait_until.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <sys/stat.h>

namespace corvane::test {
namespace {

using CorpusStoreTest = CorpusFixture;

// Keeps the permission bits and drops the file type, so a folder compares directly with 0700. The
// zeroed struct makes an unreadable path yield 0, which matches none of the expected modes.
mode_t modeOf(const QString& path) {
  struct stat info{};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info.st_mode & 0777;
}

TEST_F(CorpusStoreTest, OpensTheDatasetReadsAPaperAndServesTheNextStoreFromTheCache) {
  serveDataset();
  // Under this mask a plain create gives 0644 files and 0755 folders, so the mode checks below
  // pass only if the store sets modes itself. The mask belongs to the whole process and is put
  // back before the first ASSERT, which could leave the test early.
  const mode_t oldMask = ::umask(0022);
  auto store = makeStore();
  auto corpus = open(store);
  const std::optional<PaperRecord> paper = awaitTask(corpus->paperRecord(QStringLiteral("2409.12345")));
  const std::optional<QString> label = awaitTask(corpus->topicLabel(QStringLiteral("2409.12345")));
  ::umask(oldMask);
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->title, "Surface codes");
  EXPECT_EQ(paper->categories, (QStringList{"quant-ph", "cs.IT"}));
  EXPECT_EQ(paper->authors, "A. Author");
  ASSERT_TRUE(paper->novelty);
  EXPECT_EQ(paper->novelty->claimCount, 4);
  EXPECT_EQ(paper->novelty->priorPaperCount, 2);
  EXPECT_EQ(label, "Quantum error correction");
  EXPECT_FALSE(awaitTask(corpus->paperRecord(QStringLiteral("2409.99999"))));
  EXPECT_EQ(store->lastDatasetStatus()->version, "2026.12.01");
  EXPECT_FALSE(store->lastDatasetStatus()->failure);

  // Every file read is on disk under "corpus", owner-only, with its index entry.
  EXPECT_TRUE(store->index().contains(builder.papersIndexName));
  EXPECT_TRUE(store->index().contains(QStringLiteral("core/2026.12.01/map.json")));
  EXPECT_FALSE(store->index().contains(QStringLiteral("dataset.json")));
  for (const auto& [name, entry] : store->index()) {
    EXPECT_EQ(QFileInfo(cacheFolder() + u'/' + name).size(), entry.size) << name.toStdString();
    EXPECT_EQ(modeOf(cacheFolder() + u'/' + name), 0600u) << name.toStdString();
  }
  EXPECT_EQ(modeOf(cacheFolder()), 0700u);
  EXPECT_EQ(modeOf(cacheFolder() + QStringLiteral("/papers")), 0700u);
  EXPECT_EQ(modeOf(cacheFolder() + QStringLiteral("/.store-index")), 0600u);
  EXPECT_EQ(server.userAgents().value(0), "corvane");

  const qsizetype before = server.requestedPaths().size();
  auto second = makeStore();
  EXPECT_EQ(second->index(), store->index());
  auto reopened = open(second);
  EXPECT_TRUE(awaitTask(reopened->paperRecord(QStringLiteral("2409.12345"))));
  // The second store asks for the descriptor again, while the indexes and the paper's files come
  // from the cache.
  EXPECT_EQ(server.requestedPaths().mid(before), (QList<QByteArray>{"/topic-map/dataset.json"}));
}

TEST_F(CorpusStoreTest, OfflineUsesTheStoredDescriptorAndFailsOfflineWithoutOne) {
  auto address = QUrl(QStringLiteral("https://127.0.0.1:1/"));
  {
    CorpusStoreOptions offline = options();
    offline.address = address;
    auto store = awaitTask(CorpusStore::create(offline));
    const CorpusException failure = corpusFailureOf(CorpusDataset(store).open());
    EXPECT_EQ(failure.failure(), CorpusFailure::offline);
    EXPECT_EQ(failure.at(), "fetch");
    EXPECT_EQ(store->lastDatasetStatus()->failure, CorpusFailure::offline);
    EXPECT_FALSE(store->lastDatasetStatus()->version);
  }
  serveDataset();
  // Reading the paper, not just opening the corpus, brings its own files into the cache; the
  // offline read at the end depends on them.
  awaitTask(open(makeStore())->paperRecord(QStringLiteral("hep-th/9901001")));
  CorpusStoreOptions offline = options();
  offline.address = address;
  auto store = awaitTask(CorpusStore::create(offline));
  auto corpus = awaitTask(CorpusDataset(store).open());
  EXPECT_EQ(corpus->version(), "2026.12.01");
  // The open succeeds and the status still holds a failure: the version comes from the stored
  // descriptor, the failure from the attempt to fetch a fresh one.
  EXPECT_EQ(store->lastDatasetStatus()->failure, CorpusFailure::offline);
  EXPECT_EQ(store->lastDatasetStatus()->version, "2026.12.01");
  EXPECT_TRUE(awaitTask(corpus->paperRecord(QStringLiteral("hep-th/9901001"))));
}

TEST_F(CorpusStoreTest, TheGateRefusesWhenSwitchedOffOrNeverUsed) {
  serveDataset();
  auto store = makeStore();
  // Changed after the store exists, so the store has to look at the current value when it fetches,
  // not at one kept from its creation.
  everUsed = false;
  EXPECT_EQ(corpusFailureOf(store->fetchFile(builder.papersIndexName)).failure(), CorpusFailure::notUsedYet);
  // Passing true gets past the refusal and records the use once. It also leaves the file cached,
  // which matters for the disabled check below.
  EXPECT_TRUE(awaitTask(store->fetchFile(builder.papersIndexName, true)).is_object());
  EXPECT_EQ(useRecords, 1);
  enabled = false;
  const qsizetype before = server.requestedPaths().size();
  // The file is cached by now, so this refusal shows that the gate comes before the cache, and
  // that true does not override the switch.
  const CorpusException off = corpusFailureOf(store->fetchFile(builder.papersIndexName, true));
  EXPECT_EQ(off.failure(), CorpusFailure::disabled);
  EXPECT_EQ(off.at(), "gate");
  EXPECT_EQ(corpusFailureOf(CorpusDataset(store).open()).failure(), CorpusFailure::disabled);
  EXPECT_EQ(server.requestedPaths().size(), before);
}

// Each bad input fails with its kind at its place and leaves nothing cached.
TEST_F(CorpusStoreTest, BadInputFailsWithItsKindAndPlaceAndCachesNothing) {
  const QByteArray valid = R"({"a":1})";
  const QString goodPlain = contentAddressedName(QStringLiteral("papers/x"), valid, false);
  const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
  // 0xC3 opens a two-byte UTF-8 sequence and needs a byte from 0x80 to 0xBF after it; 0x28 is a
  // plain bracket, so the text is malformed although the JSON around it is complete.
  const QByteArray badUtf8 = "{\"a\":\"\xC3\x28\"}";
  const QByteArray notJson = "{\"a\":";
  // One bad input and its expected outcome. The field sent tells whether a request should reach
  // the server: names are checked first, so a malformed one costs none.
  struct Row {
    const char* what;
    QString name;  // fetched
    QByteArray served;
    bool sent;
    CorpusFailure kind;
    const char* at;
    qint64 ceiling = kCorpusFileCeiling;
  };
  // The digests in the decode rows match their content, so those inputs pass the integrity check
  // and fail one stage later. The ceiling applies twice: valid has 7 bytes against a limit of 4
  // and stops in the fetch, while 4103 bytes of mostly spaces pack to well under 1024, pass the
  // fetch and stop when unpacked.
  const QList<Row> rows = {
      {"a .. segment", QStringLiteral("papers/../x.0123456789ab.json"), valid, false, CorpusFailure::format, "name"},
      {"no digest", QStringLiteral("papers/x.json"), valid, false, CorpusFailure::format, "name"},
      {"digest mismatch", QStringLiteral("papers/x.0123456789ab.json"), valid, true, CorpusFailure::integrity, "verify"},
      {"gz that is not gzip", goodPlain + QStringLiteral(".gz"), valid, true, CorpusFailure::integrity, "verify"},
      {"gzip of invalid JSON", contentAddressedName(QStringLiteral("papers/j"), notJson, true), gzipBytes(notJson), true,
       CorpusFailure::format, "decode"},
      {"gzip of invalid UTF-8", contentAddressedName(QStringLiteral("papers/u"), badUtf8, true), gzipBytes(badUtf8), true,
       CorpusFailure::format, "decode"},
      {"body past the ceiling", goodPlain, valid, true, CorpusFailure::integrity, "fetch", 4},
      {"gunzipped past the ceiling", contentAddressedName(QStringLiteral("papers/big"), QByteArray(4096, ' ') + valid, true),
       gzipBytes(QByteArray(4096, ' ') + valid), true, CorpusFailure::integrity, "verify", 1024},
      {"300 levels of nesting", contentAddressedName(QStringLiteral("papers/deep"), deep, false), deep, true,
       CorpusFailure::format, "decode"},
      {"an error status", QStringLiteral("papers/missing.0123456789ab.json"), {}, true, CorpusFailure::http, "fetch"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fileCeiling = row.ceiling;
    if (!row.served.isEmpty()) serveFile(row.name, row.served);
    auto store = makeStore();
    const qsizetype before = server.requestedPaths().size();
    const CorpusException failure = corpusFailureOf(store->fetchFile(row.name));
    EXPECT_EQ(failure.failure(), row.kind);
    EXPECT_EQ(failure.at(), row.at);
    EXPECT_EQ(server.requestedPaths().size() - before, row.sent ? 1 : 0);
    // The rows share one cache folder, so a file left behind here could answer a later row's
    // fetch.
    EXPECT_TRUE(store->index().empty());
    EXPECT_EQ(store->totalBytes(), 0);
  }
  auto store = makeStore();
  EXPECT_EQ(corpusFailureOf(store->fetchFile(QStringLiteral("papers/missing.0123456789ab.json"))).status(), 404);
}

TEST_F(CorpusStoreTest, BadDatasetFilesFailAtThePin) {
  struct Row {
    const char* what;
    nlohmann::json patch;
    std::optional<QString> papersVersion;
    CorpusFailure kind;
  };
  // The patches are merged into the descriptor: a nested value replaces just that member, so the
  // search row keeps its index name, and null removes the member. The last row leaves the
  // descriptor alone and gives the papers index a version other than 2026.12.01.
  const QList<Row> rows = {
      {"descriptor format 2", {{"format_version", 2}}, std::nullopt, CorpusFailure::tooNew},
      {"search format 5", {{"extensions", {{"search", {{"format_version", 5}}}}}}, std::nullopt, CorpusFailure::tooNew},
      {"core format not a number", {{"core", {{"format_version", "5"}}}}, std::nullopt, CorpusFailure::format},
      {"no extensions", {{"extensions", nullptr}}, std::nullopt, CorpusFailure::format},
      {"papers index of another version", nlohmann::json::object(), QStringLiteral("2025.01.01"), CorpusFailure::format},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    builder.descriptorPatch = row.patch;
    builder.papersIndexVersion = row.papersVersion;
    serveDataset();
    auto store = makeStore();
    const CorpusException failure = corpusFailureOf(CorpusDataset(store).open());
    EXPECT_EQ(failure.failure(), row.kind);
    EXPECT_EQ(failure.at(), "pin");
    if (row.kind == CorpusFailure::tooNew) {
      EXPECT_EQ(store->lastDatasetStatus()->failure, CorpusFailure::tooNew);
      EXPECT_EQ(store->lastDatasetStatus()->version, "2026.12.01");  // the last version known stays
    }
  }
}

// The unreachable address forces the store back on its stored copy. A copy that cannot be parsed
// counts as a format failure, not as offline, and is removed so that it is not read again.
TEST_F(CorpusStoreTest, ABrokenStoredDescriptorIsDeletedWhenNeededOffline) {
  writeCached(QStringLiteral("dataset.json"), "{broken");
  CorpusStoreOptions offline = options();
  offline.address = QUrl(QStringLiteral("https://127.0.0.1:1/"));
  auto store = awaitTask(CorpusStore::create(offline));
  const CorpusException failure = corpusFailureOf(store->loadDescriptor());
  EXPECT_EQ(failure.failure(), CorpusFailure::format);
  EXPECT_EQ(failure.at(), "descriptor");
  EXPECT_FALSE(QFile::exists(cacheFolder() + QStringLiteral("/dataset.json")));
}

// The rebuild goes by names and sizes: neither file's content fits the digest in its name, and
// 12345 is not gzip, yet both are indexed.
TEST_F(CorpusStoreTest, AnUnreadableIndexIsRebuiltFromTheFilesAndLeftoversGo) {
  writeCached(QStringLiteral("papers/a.0123456789ab.json"), "{}");
  writeCached(QStringLiteral("papers/b.0123456789ab.json.gz"), "12345");
  writeCached(QStringLiteral("x.json.tmp-123"), "half");
  // Four unusable indexes: broken JSON, an entry without a last use, a name that climbs out of the
  // folder, and an array in place of an object. One bad entry is enough to cause a rebuild.
  for (const QByteArray& index : {QByteArray("{not json"), QByteArray(R"({"papers/a.0123456789ab.json":{"size":1}})"),
                                  QByteArray(R"({"../up.json":{"size":1,"used":2}})"), QByteArray("[]")}) {
    SCOPED_TRACE(index.toStdString());
    // Written again on each pass, because the previous store replaced it with a good one. The
    // temporary file is written once, so the first pass is the one that shows its removal.
    writeCached(QStringLiteral(".store-index"), index);
    auto store = makeStore();
    EXPECT_EQ(store->index().size(), 2u);
    EXPECT_EQ(store->index().at(QStringLiteral("papers/b.0123456789ab.json.gz")).size, 5);
    EXPECT_FALSE(QFile::exists(cacheFolder() + QStringLiteral("/x.json.tmp-123")));
    // The rebuilt index was written and reads back.
    EXPECT_EQ(parseStoreIndex(readCached(QStringLiteral(".store-index"))), store->index());
  }
}

TEST_F(CorpusStoreTest, AFailedWriteLeavesTheTargetAsItWas) {
  writeCached(QStringLiteral("papers/a.json"), "old");
  CorpusStoreOptions failing = options();
  QString temporary;
  // The hook runs when the temporary file is about to take the target's place, so throwing here
  // acts as a disk error at the last moment. The path is remembered to check afterwards that the
  // file is gone.
  failing.beforeRename = [&](const QString& path) {
    temporary = path;
    throw FileSystemException(QStringLiteral("disk gone"), EIO);
  };
  auto store = awaitTask(CorpusStore::create(failing));
  EXPECT_FALSE(store->writeAtomically(QStringLiteral("papers/a.json"), "new"));
  EXPECT_EQ(readCached(QStringLiteral("papers/a.json")), "old");
  EXPECT_TRUE(temporary.contains(QRegularExpression(QStringLiteral("papers/a\\.json\\.tmp-\\d+$"))));
  EXPECT_FALSE(QFile::exists(temporary));
}

// A failed write costs the cache entry, not the read: the downloaded data is still returned, and
// the index gets no entry for a file that never reached its final name.
TEST_F(CorpusStoreTest, AFailedCacheWriteStillReturnsTheData) {
  const QByteArray valid = R"({"a":1})";
  const QString name = contentAddressedName(QStringLiteral("papers/x"), valid, false);
  serveFile(name, valid);
  CorpusStoreOptions failing = options();
  failing.beforeRename = [](const QString&) { throw FileSystemException(QStringLiteral("disk gone"), EIO); };
  auto store = awaitTask(CorpusStore::create(failing));
  EXPECT_EQ(awaitTask(store->fetchFile(name)), nlohmann::json({{"a", 1}}));
  EXPECT_TRUE(store->index().empty());
}

TEST_F(CorpusStoreTest, ADamagedCachedFileIsFetchedAgain) {
  const QByteArray valid = R"({"a":1})";
  const QString name = contentAddressedName(QStringLiteral("papers/x"), valid, false);
  serveFile(name, valid);
  auto store = makeStore();
  awaitTask(store->fetchFile(name));
  // Has the same 7 bytes in length as the served text, so a size comparison would miss the change
  // and the digest has to catch it.
  writeCached(name, R"({"a":2})");
  EXPECT_EQ(awaitTask(store->fetchFile(name)), nlohmann::json({{"a", 1}}));
  EXPECT_EQ(readCached(name), valid);
  EXPECT_EQ(server.requestedPaths().size(), 2);
}

TEST_F(CorpusStoreTest, HitsUpdateTheLastUseAndTheIndexFileCatchesUp) {
  const QByteArray valid = R"({"a":1})";
  const QString name = contentAddressedName(QStringLiteral("papers/x"), valid, false);
  serveFile(name, valid);
  qint64 now = 1000;
  CorpusStoreOptions clocked = options();
  // The clock is driven by hand: the download happens at 1000 and the five hits at 1001 to 1005.
  clocked.nowMs = [&] { return now; };
  auto store = awaitTask(CorpusStore::create(clocked));
  awaitTask(store->fetchFile(name));
  for (int hit = 0; hit < 5; ++hit) {
    ++now;
    awaitTask(store->fetchFile(name));
  }
  EXPECT_EQ(store->index().at(name).used, 1005);
  EXPECT_EQ(server.requestedPaths().size(), 1);
  // The index in memory is exact at once, but its file may be written later, so the test waits
  // until the two agree.
  EXPECT_TRUE(waitUntil([&] { return parseStoreIndex(readCached(QStringLiteral(".store-index"))) == store->index(); }));
}

TEST_F(CorpusStoreTest, EvictionRemovesUnprotectedOldestFirstThenProtected) {
  // Twenty files of 10 MB each by their index entries: 200 MB, file 00 the oldest.
  StoreIndex index;
  for (int i = 0; i < 20; ++i) {
    const QString name = QStringLiteral("papers/f%1.json").arg(i, 2, 10, QChar('0'));
    // Two bytes on disk against 10 MB in the index: the total asserted below shows that the store
    // goes by a readable index and does not measure the files.
    writeCached(name, "{}");
    index[name] = {10'000'000, 1000 + i};
  }
  index[QStringLiteral("papers/f19.json")].used = 1000 + 3;  // ties f03: the name decides
  writeCached(QStringLiteral(".store-index"), serialiseStoreIndex(index));
  auto store = makeStore();
  ASSERT_EQ(store->totalBytes(), 200'000'000);
  // Protection comes first because lowering the cap evicts at once, and f00 and f01 are the oldest
  // files.
  store->setProtectedFiles({QStringLiteral("papers/f00.json"), QStringLiteral("papers/f01.json")});
  store->setCapBytes(157'286'400);
  QStringList left;
  for (const auto& [name, entry] : store->index()) left << name.mid(7, 3);
  // Dropping four files would leave 160,000,000 bytes, still over the cap, so five go: f02 (1002),
  // f03 and f19 (1003), f04 (1004) and f05 (1005). That leaves 150,000,000.
  EXPECT_EQ(left, (QStringList{"f00", "f01", "f06", "f07", "f08", "f09", "f10", "f11", "f12", "f13", "f14", "f15",
                               "f16", "f17", "f18"}));
  EXPECT_FALSE(QFile::exists(cacheFolder() + QStringLiteral("/papers/f02.json")));
  EXPECT_EQ(parseStoreIndex(readCached(QStringLiteral(".store-index"))), store->index());

  // Leaves room for one file. Once the unprotected ones are gone, f00 (1000) goes before f01
  // (1001).
  store->setCapBytes(15'000'000);
  left.clear();
  for (const auto& [name, entry] : store->index()) left << name.mid(7, 3);
  EXPECT_EQ(left, QStringList{"f01"});  // protected files go last, oldest first
}

// The new file has 2008 bytes against a cap of 1000. Eviction drops old.json but spares the file
// just stored, even though the total stays too high.
TEST_F(CorpusStoreTest, TheFileJustWrittenStaysEvenAboveTheCap) {
  const QByteArray big = QByteArray(R"({"a":")") + QByteArray(2000, 'x') + "\"}";
  const QString name = contentAddressedName(QStringLiteral("papers/big"), big, false);
  serveFile(name, big);
  writeCached(QStringLiteral("papers/old.json"), "{}");
  capBytes = 1000;
  auto store = makeStore();
  awaitTask(store->fetchFile(name));
  ASSERT_EQ(store->index().size(), 1u);
  EXPECT_TRUE(store->index().contains(name));
  EXPECT_GT(store->totalBytes(), store->capBytes());
}

TEST_F(CorpusStoreTest, CancellingEndsATrickledDownloadAsCancelled) {
  const QByteArray body = QByteArray(R"({"a":")") + QByteArray(4000, 'x') + "\"}";
  const QString name = contentAddressedName(QStringLiteral("papers/slow"), body, false);
  // Twenty chunks 200 ms apart take about four seconds, so the cancel at 300 ms lands in the
  // middle of the body.
  server.respond("/topic-map/" + name.toUtf8(), CannedResponse{.body = body, .chunkDelay = std::chrono::milliseconds(200), .chunks = 20});
  auto store = makeStore();
  // Armed before the fetch, because the timer fires from the event loop that runs while the test
  // waits for the result.
  QTimer::singleShot(300, [&] { store->cancelRequests(); });
  const CorpusException failure = corpusFailureOf(store->fetchFile(name));
  EXPECT_EQ(failure.failure(), CorpusFailure::cancelled);
  EXPECT_EQ(failure.at(), "fetch");
  EXPECT_TRUE(store->index().empty());
}

TEST_F(CorpusStoreTest, DeletingAllLeavesAnEmptyFolder) {
  serveDataset();
  auto store = makeStore();
  open(store);
  ASSERT_GT(store->totalBytes(), 0);
  store->deleteAll();
  EXPECT_EQ(store->totalBytes(), 0);
  EXPECT_TRUE(QDir(cacheFolder()).exists());
  // Hidden is needed to notice a surviving .store-index, whose name starts with a dot.
  EXPECT_TRUE(QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace corvane::test
