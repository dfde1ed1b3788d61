/*
 * Serves JSON files from a folder kept under a size cap, downloading what is missing. A fetch
 * passes the gate, tries the disk, and otherwise downloads, decodes, writes and evicts. index_
 * holds the size and last use of the cached files; eviction and the totals work from it, so it has
 * to change together with the folder. The dataset descriptor lies in the same folder, but the scan
 * leaves it out of the index.
 */
#include "articles/corpus/corpus_store.h"

#include "app/log/errors.h"
#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "articles/corpus/corpus_failure_report.h"
#include "articles/store/article_data_host.h"
#include "platform/http_client.h"
#include "platform/owner_only_files.h"
#include "storage/store/run_on_worker.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace corvane {

namespace {

const QString kIndexName = QStringLiteral(".store-index");
const QString kDescriptorName = QStringLiteral("dataset.json");

HttpClientOptions clientOptions(const CorpusStoreOptions& options) {
  HttpClientOptions http;
  http.userAgent = "corvane";
  http.connectTimeout = std::chrono::seconds(8);
  http.receiveTimeout = std::chrono::seconds(20);
  // Bounds the body as received; the decoder is given the same ceiling.
  http.maxBodyBytes = options.fileCeiling;
  http.tls = options.tls;
  return http;
}

// Accepts names such as "a/b.0123456789ab.json.gz", with twelve lowercase hex digits before the
// ending. The pattern alone would let a folder named ".." through, so isStorableName is asked as
// well.
bool isContentAddressedName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*\\.[0-9a-f]{12}\\.json(\\.gz)?$"));
  return pattern.match(name).hasMatch() && isStorableName(name);
}

// An empty file gives an empty array; none means that it could not be opened.
std::optional<QByteArray> readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Reads errno, so it has to be called straight after the step that failed.
void throwFileError(const QString& message) { throw FileSystemException(message, errno); }

} // namespace

QString corpusPart(const QString& name) { return name.section(u'/', 0, 0); }

// http_ is built from options_, so options_ must be declared before it in the class.
CorpusStore::CorpusStore(CorpusStoreOptions options)
    : options_(std::move(options)), http_(std::make_unique<HttpClient>(clientOptions(options_))) {
  if (options_.address.isEmpty()) options_.address = QUrl(QStringLiteral("https://") + QLatin1String(kArticleDataHost));
}

CorpusStore::~CorpusStore() = default;

// The order matters: the index gives the known uses, the scan adds files it lacks, and only then
// can eviction see the full size. The store is held by a shared pointer because its coroutines
// call shared_from_this.
QCoro::Task<std::shared_ptr<CorpusStore>> CorpusStore::create(CorpusStoreOptions options) {
  std::shared_ptr<CorpusStore> store(new CorpusStore(std::move(options)));
  makeOwnerOnlyFolder(store->cacheFolder());
  restrictToOwner(store->cacheFolder());
  store->loadIndex();
  const bool scanned = store->scanFolder();
  const int evicted = store->evict(QString());
  if (scanned || evicted > 0) store->saveIndex();
  co_return store;
}

qint64 CorpusStore::nowMs() const {
  return options_.nowMs ? options_.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

QString CorpusStore::pathOf(const QString& name) const { return options_.cacheFolder + u'/' + name; }

void CorpusStore::loadIndex() {
  const QString path = pathOf(kIndexName);
  if (!QFileInfo::exists(path)) return;
  const std::optional<QByteArray> bytes = readWholeFile(path);
  std::optional<StoreIndex> parsed = bytes ? parseStoreIndex(*bytes) : std::nullopt;
  // Starting with an empty index loses the times of use but not the files, which scanFolder enters
  // again.
  if (!parsed) {
    Log::warn(QStringLiteral("[corpus] cache index unreadable, starting afresh"),
              {ErrorLogField("err", std::make_exception_ptr(FormatException(QStringLiteral("The cache index is not valid."))))});
    return;
  }
  // Entries whose file has gone are left out, so they do not count towards the cap.
  for (auto& [name, entry] : *parsed)
    if (QFileInfo(pathOf(name)).isFile()) index_.emplace(name, entry);
}

bool CorpusStore::scanFolder() {
  // Matches the temporary names of writeAtomically, such as "a.json.tmp-123", left when a write
  // ended before its rename.
  static const QRegularExpression leftover(QStringLiteral("\\.tmp-\\d+$"));
  const QDir root(options_.cacheFolder);
  if (!root.exists()) return false;
  bool added = false;
  QDirIterator it(options_.cacheFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = root.relativeFilePath(path);
    if (name == kIndexName || name == kDescriptorName) continue;
    if (leftover.match(name).hasMatch()) {
      QFile::remove(path);
      continue;
    }
    if (!isStorableName(name) || index_.contains(name)) continue;
    const QFileInfo info(path);
    // The time of last change stands in for the unknown last use.
    index_[name] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    added = true;
  }
  return added;
}

// Calls that count as use pass true and may be the first; the others are refused until there has
// been a use. A callback that is not set refuses nothing.
void CorpusStore::gate(bool recordsUse) const {
  if (options_.enabled && !options_.enabled()) raiseCorpusFailure(CorpusFailure::disabled, QStringLiteral("gate"));
  if (!recordsUse && options_.everUsed && !options_.everUsed())
    raiseCorpusFailure(CorpusFailure::notUsedYet, QStringLiteral("gate"));
}

QCoro::Task<> CorpusStore::recordUse() {
  if (!options_.recordFirstUse) co_return;
  try {
    QCoro::Task<> recording = options_.recordFirstUse();
    co_await recording;
  } catch (...) {
    // The file has already been fetched by now, so a failed record is logged and the caller still
    // gets its value.
    Log::warn(QStringLiteral("[corpus] use not recorded"), {ErrorLogField("err", std::current_exception())});
  }
}

QCoro::Task<nlohmann::json> CorpusStore::fetchFile(QString name, bool recordsUse) {
  const auto self = shared_from_this();
  gate(recordsUse);
  if (!isContentAddressedName(name)) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("name"));
  QCoro::Task<nlohmann::json> fetching = fetchOrCache(name, true);
  nlohmann::json value = co_await fetching;
  // Reached only after a successful fetch, so a failed one does not count as use.
  if (recordsUse) {
    QCoro::Task<> recording = recordUse();
    co_await recording;
  }
  co_return value;
}

QCoro::Task<nlohmann::json> CorpusStore::fetchOrCache(QString name, bool verify) {
  const auto self = shared_from_this();
  // The file can vanish from the folder while its entry remains, so both are checked.
  if (index_.contains(name) && QFileInfo(pathOf(name)).isFile()) {
    if (const std::optional<QByteArray> cached = readWholeFile(pathOf(name))) {
      std::optional<nlohmann::json> value;
      try {
        QCoro::Task<nlohmann::json> decoding = decodeAndVerifyAsync(name, *cached, verify, options_.fileCeiling);
        value = co_await decoding;
      } catch (const CorpusException&) {
        Log::warn(QStringLiteral("[corpus] cached file damaged, fetching again"));
        // A copy that fails to decode is removed, and the code falls through to the download.
        dropCachedFile(name);
      }
      if (value) {
        // Looked up again because the entry may have been evicted during the await; index_[name]
        // would bring it back with a size of 0.
        if (const auto entry = index_.find(name); entry != index_.end()) entry->second.used = nowMs();
        saveIndexSoon();
        Log::debug(QStringLiteral("[corpus] cache hit"), {IdLogField("file", name)});
        co_return std::move(*value);
      }
    }
  }
  QElapsedTimer elapsed;
  elapsed.start();
  QCoro::Task<QByteArray> downloading = download(name);
  const QByteArray bytes = co_await downloading;
  // Decoding comes before the write, so bytes that fail it do not reach the cache.
  QCoro::Task<nlohmann::json> decoding = decodeAndVerifyAsync(name, bytes, verify, options_.fileCeiling);
  nlohmann::json value = co_await decoding;
  // If the write fails, the value is still returned, just not cached.
  if (writeAtomically(name, bytes)) {
    index_[name] = {bytes.size(), nowMs()};
    // The new file is spared, even if it is larger than the cap by itself.
    evict(name);
    saveIndex();
  }
  Log::debug(QStringLiteral("[corpus] fetched"),
             {IdLogField("part", corpusPart(name)), CountLogField("bytes", bytes.size()),
              DurationLogField("ms", std::chrono::milliseconds(elapsed.elapsed()))});
  Log::debug(QStringLiteral("[corpus] file"), {IdLogField("file", name)});
  co_return value;
}

QCoro::Task<QByteArray> CorpusStore::download(QString name) {
  const auto self = shared_from_this();
  // The request keeps the token it started with, so a later swap in cancelRequests does not detach
  // it from its cancellation.
  const std::shared_ptr<CancelToken> cancel = cancel_;
  QString base = options_.address.toString();
  while (base.endsWith(u'/')) base.chop(1);
  const QUrl url(base + QStringLiteral("/topic-map/") + name);
  std::optional<CorpusFailure> failure;
  std::optional<int> status;
  try {
    QCoro::Task<HttpResponse> getting = http_->get(url, cancel);
    HttpResponse response = co_await getting;
    co_return response.body;
  } catch (const HttpClientException& error) {
    if (error.failureKind() == HttpFailureKind::cancelled) {
      failure = CorpusFailure::cancelled;
    } else if (error.reason() == HttpFailureReason::tooLarge) {
      // A body over the size limit counts as a fault of the content, not of the connection. What
      // none of these cases match ends as offline.
      failure = CorpusFailure::integrity;
    } else if (error.status() && *error.status() >= 400) {
      failure = CorpusFailure::http;
      status = error.status();
    } else {
      failure = CorpusFailure::offline;
    }
  }
  // Success has returned by now, and each branch of the handler sets a failure, so it holds a
  // value here.
  raiseCorpusFailure(*failure, QStringLiteral("fetch"), status);
}

// Writes to a temporary file beside the target and renames it over the target in one step, so a
// reader finds the old content or the new, not a part. The random suffix keeps two writers of one
// name apart. It also runs on a worker for the index, so it must not touch index_.
bool CorpusStore::writeAtomically(const QString& name, const QByteArray& bytes) {
  const QString target = pathOf(name);
  const QString temporary = target + QStringLiteral(".tmp-") + QString::number(QRandomGenerator::global()->generate());
  try {
    if (!makeOwnerOnlyFolder(QFileInfo(target).absolutePath())) throwFileError(QStringLiteral("Could not create the folder."));
    if (!createOwnerOnlyFile(temporary)) throwFileError(QStringLiteral("Could not create the file."));
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throwFileError(QStringLiteral("Could not open the file."));
    // flush hands Qt's buffer to the system; fsync below covers only what has arrived there.
    if (file.write(bytes) != bytes.size() || !file.flush()) throwFileError(QStringLiteral("Could not write the file."));
    // Without this, a crash after the rename could leave the final name on incomplete data.
    if (::fsync(file.handle()) != 0) throwFileError(QStringLiteral("Could not flush the file."));
    file.close();
    if (options_.beforeRename) options_.beforeRename(temporary);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
      throwFileError(QStringLiteral("Could not rename the file."));
    return true;
  } catch (const FileSystemException&) {
    Log::warn(QStringLiteral("[corpus] could not cache a file"), {ErrorLogField("err", std::current_exception())});
    QFile::remove(temporary);
    return false;
  }
}

void CorpusStore::announceChange() const {
  if (options_.changed) options_.changed();
}

void CorpusStore::saveIndex() {
  // The index is saved after each change of what the cache holds.
  announceChange();
  // A background write in flight would land after this one with an older index: let it write
  // the current one once more instead.
  if (indexWriteRunning_) {
    indexWriteAgain_ = true;
    return;
  }
  writeAtomically(kIndexName, serialiseStoreIndex(index_));
}

// For changes of the last use alone: a cache hit need not wait for the disk.
void CorpusStore::saveIndexSoon() {
  announceChange();
  if (indexWriteRunning_) {
    indexWriteAgain_ = true;
    return;
  }
  fireAndForget(writeIndexInBackground());
}

QCoro::Task<> CorpusStore::writeIndexInBackground() {
  // Keeps the store alive until the last pass has finished.
  const auto self = shared_from_this();
  indexWriteRunning_ = true;
  do {
    // Cleared before the index is serialised, so a change during the write sets it again. Several
    // changes within one write cost a single further pass.
    indexWriteAgain_ = false;
    // Serialised here, between awaits, where the index may be read; written on a worker.
    QCoro::Task<> writing = runOnWorker([self, bytes = serialiseStoreIndex(index_)] { self->writeAtomically(kIndexName, bytes); });
    co_await writing;
  } while (indexWriteAgain_);
  indexWriteRunning_ = false;
}

int CorpusStore::evict(const QString& keep) {
  qint64 total = 0;
  for (const auto& [name, entry] : index_) total += entry.size;
  // A total equal to the cap is still allowed.
  if (options_.capBytes >= total) return 0;
  struct Candidate {
    QString name;
    bool isProtected;
    qint64 used;
  };
  std::vector<Candidate> candidates;
  for (const auto& [name, entry] : index_)
    if (name != keep) candidates.push_back({name, protectedFiles_.contains(name), entry.used});
  // The index is ordered by name, so a stable sort leaves equal uses in name order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // Unprotected files go first, the longest unused leading; protected ones follow if that is not
    // enough. With a cap of 100 and unprotected files of 60 (used at 1), 50 (used at 2) and 30
    // (used at 3), the total of 140 falls to 80 after the first, and the loop stops.
    return a.isProtected != b.isProtected ? !a.isProtected : a.used < b.used;
  });
  int removed = 0;
  for (const Candidate& candidate : candidates) {
    if (options_.capBytes >= total) break;
    // The size has to be taken before the entry is erased. The candidates hold copies of the
    // names, so erasing does not disturb the loop.
    total -= index_[candidate.name].size;
    index_.erase(candidate.name);
    QFile::remove(pathOf(candidate.name));
    ++removed;
  }
  Log::debug(QStringLiteral("[corpus] evicted"), {CountLogField("files", removed), CountLogField("bytes", total)});
  return removed;
}

void CorpusStore::setCapBytes(qint64 capBytes) {
  options_.capBytes = capBytes;
  // Raising the cap evicts nothing unless the total is still above it, and then the index needs no
  // saving.
  if (evict(QString()) > 0) saveIndex();
}

// Does not save the index: if an old entry stays on disk, loadIndex drops it because the file is
// gone.
void CorpusStore::dropCachedFile(const QString& name) {
  index_.erase(name);
  QFile::remove(pathOf(name));
}

qint64 CorpusStore::totalBytes() const {
  qint64 total = 0;
  for (const auto& [name, entry] : index_) total += entry.size;
  const QFileInfo descriptor(pathOf(kDescriptorName));
  // The descriptor is counted here but not in evict, so this total can exceed the cap.
  if (descriptor.isFile()) total += descriptor.size();
  return total;
}

void CorpusStore::deleteAll() {
  index_.clear();
  QDir root(options_.cacheFolder);
  if (root.exists()) {
    // The listing includes hidden entries, so the saved index goes too; with no index file, the
    // next load starts empty.
    for (const QFileInfo& entry : root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      // A link to a folder is removed as a link, so what it points to stays.
      if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
      else
        QFile::remove(entry.filePath());
    }
  }
  Log::debug(QStringLiteral("[corpus] cache deleted"));
  announceChange();
}

void CorpusStore::cancelRequests() {
  // The new token is in place before the old one is cancelled, so requests started from then on
  // are not affected.
  const std::shared_ptr<CancelToken> running = std::exchange(cancel_, CancelToken::create());
  running->cancel(QStringLiteral("article data turned off"));
}

} // namespace corvane
