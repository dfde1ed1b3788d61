/*
 * Opens a dataset version from a CorpusStore and answers lookups for papers, topic labels and the
 * files of a category. CorpusDataset::open checks the descriptor, fetches both indexes and hands
 * them to an ArticleCorpus. Paper and label lookups then walk from the papers index to a group
 * file, on to a chunk file and to an entry in it. Files read through readShared stay decoded in a
 * least-recently-used cache. The reads are coroutines, so another read may change the cache, the
 * labels or the category graph during a co_await.
 */
#include "articles/corpus/article_corpus.h"

#include "articles/corpus/corpus_failure_report.h"
#include "articles/corpus/corpus_store.h"

#include <exception>
#include <utility>

namespace corvane {

namespace {

// A non-object or an absent key gives a reference to one static null value, so calls can be nested
// and only the last result needs a type check. Otherwise the reference points into `object`, which
// must outlive it; callers therefore keep a fetched document in a local first.
const nlohmann::json& member(const nlohmann::json& object, const char* key) {
  static const nlohmann::json none;
  if (!object.is_object()) return none;
  const auto it = object.find(key);
  return it == object.end() ? none : *it;
}

const nlohmann::json& member(const nlohmann::json& object, const QString& key) { return member(object, key.toStdString().c_str()); }

// The null that member returns for an absent key becomes no value here, so a missing name and one
// of the wrong type look the same to callers.
std::optional<QString> text(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}

// The pointer refers into `chunk` and is valid only while that document lives. When an id occurs
// twice, the first entry in the array is taken.
const nlohmann::json* firstWithId(const nlohmann::json& chunk, const QString& id) {
  const nlohmann::json& papers = member(chunk, "papers");
  if (!papers.is_array()) return nullptr;
  const std::string wanted = id.toStdString();
  for (const nlohmann::json& paper : papers)
    if (paper.is_object() && member(paper, "id") == wanted) return &paper;
  return nullptr;
}

// A format version that must be an integer no higher than `supported`.
void checkFormatVersion(const nlohmann::json& holder, qint64 supported) {
  const nlohmann::json& version = member(holder, "format_version");
  if (!version.is_number_integer()) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("pin"));
  // Only higher versions are refused: where 5 is supported, 5 and 3 pass and 6 raises `tooNew`.
  // The separate failure lets CorpusDataset::open tell the store about it.
  if (version.get<qint64>() > supported) raiseCorpusFailure(CorpusFailure::tooNew, QStringLiteral("pin"));
}

// Two reads started side by side both end before a failure of either is passed on: a read left
// behind would keep its download going past the caller that asked for it.
QCoro::Task<std::pair<nlohmann::json, nlohmann::json>> awaitBoth(QCoro::Task<nlohmann::json> first,
                                                                  QCoro::Task<nlohmann::json> second) {
  std::pair<nlohmann::json, nlohmann::json> both;
  std::exception_ptr failure;
  try {
    both.first = co_await first;
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    both.second = co_await second;
  } catch (...) {
    // When both reads fail, the first task's exception is the one passed on and this one is
    // dropped.
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return both;
}

} // namespace

DescriptorNames checkDescriptor(const nlohmann::json& descriptor) {
  const nlohmann::json& extensions = member(descriptor, "extensions");
  const nlohmann::json& core = member(descriptor, "core");
  const nlohmann::json& papers = member(extensions, "papers");
  const nlohmann::json& search = member(extensions, "search");
  const std::optional<QString> version = text(member(descriptor, "version"));
  // These five parts are tested before a format version is read, so a descriptor lacking one of
  // them raises `format` even if its format version is also too high.
  if (!extensions.is_object() || !core.is_object() || !papers.is_object() || !search.is_object() || !version)
    raiseCorpusFailure(CorpusFailure::format, QStringLiteral("pin"));
  checkFormatVersion(descriptor, 1);
  checkFormatVersion(core, 5);
  checkFormatVersion(papers, 2);
  checkFormatVersion(search, 4);
  // An index that is not a string is passed on as its JSON text, so an absent one becomes the name
  // "null" and raises nothing here.
  auto nameOf = [](const nlohmann::json& index) { return text(index).value_or(QString::fromStdString(index.dump())); };
  return {*version, nameOf(member(papers, "index")), nameOf(member(search, "index"))};
}

void checkDatasetIndex(const nlohmann::json& index, const QString& version) {
  // The match is exact, and a version that is not a JSON string compares unequal, so it is refused
  // like a different version.
  if (!index.is_object() || member(index, "version") != version.toStdString())
    raiseCorpusFailure(CorpusFailure::format, QStringLiteral("pin"));
}

ArticleCorpus::ArticleCorpus(std::shared_ptr<CorpusStore> store, QString version, nlohmann::json papersIndex,
                             nlohmann::json searchIndex)
    : store_(std::move(store)), version_(std::move(version)), papersIndex_(std::move(papersIndex)), searchIndex_(std::move(searchIndex)) {}

QCoro::Task<nlohmann::json> ArticleCorpus::readJson(QString kind, QString name) {
  // readShared holds the corpus alive while it runs, and no member is touched after the wait, so
  // this coroutine needs no reference of its own.
  QCoro::Task<std::shared_ptr<const nlohmann::json>> reading = readShared(std::move(kind), std::move(name));
  const std::shared_ptr<const nlohmann::json> value = co_await reading;
  co_return *value;
}

QCoro::Task<std::shared_ptr<const nlohmann::json>> ArticleCorpus::readShared(QString kind, QString name) {
  // Taken before the first co_await, so the coroutine frame keeps the corpus alive until the read
  // ends. This requires that the corpus is owned by a shared_ptr.
  const auto self = shared_from_this();
  const QString key = kind + u'/' + name;
  if (const auto hit = decodedByKey_.find(key); hit != decodedByKey_.end()) {
    // splice moves the node to the front without invalidating its iterator, so decodedByKey_ needs
    // no update.
    decoded_.splice(decoded_.begin(), decoded_, *hit);
    // A copy: QCoro moves from an lvalue given to co_return, which would empty the cache entry.
    std::shared_ptr<const nlohmann::json> cached = decoded_.front().second;
    co_return cached;
  }
  QCoro::Task<nlohmann::json> fetching = store_->fetchFile(key, true);
  auto value = std::make_shared<const nlohmann::json>(co_await fetching);
  if (!value->is_object()) raiseCorpusFailure(CorpusFailure::format, QStringLiteral("read"));
  // Checked again because the cache may have changed during the fetch. A second node for the same
  // key would leave the list and the map out of step, so this caller gets its own decoded value
  // and the cache stays as it is.
  if (decodedByKey_.contains(key)) co_return value;  // a concurrent read of the same file won
  // Evicting before the insert keeps the list at 512 nodes at most. The map entry goes first
  // because its key is read from the node that pop_back destroys. A reader that still holds the
  // evicted file's shared_ptr keeps its document.
  if (qsizetype(decoded_.size()) >= kDecodedFileLimit) {
    decodedByKey_.remove(decoded_.back().first);
    decoded_.pop_back();
  }
  decoded_.emplace_front(key, value);
  decodedByKey_.insert(key, decoded_.begin());
  co_return value;
}

// Holds no reference to the corpus itself; topicLabel, which awaits it, has one.
QCoro::Task<> ArticleCorpus::loadLabels() {
  try {
    QCoro::Task<nlohmann::json> fetching = store_->fetchCoreFile(version_, QStringLiteral("map.json"));
    const nlohmann::json map = co_await fetching;
    QHash<qint64, QString> labels;
    const nlohmann::json& nodes = member(map, "nodes");
    if (nodes.is_array())
      for (const nlohmann::json& node : nodes) {
        const nlohmann::json& id = member(node, "id");
        if (const std::optional<QString> label = text(member(node, "label")); id.is_number_integer() && label)
          labels.insert(id.get<qint64>(), *label);
      }
    labels_ = std::move(labels);
  } catch (const CorpusException& error) {
    // After `disabled` or `cancelled`, labels_ is left as it was, so a later topicLabel can try
    // again. Other corpus failures store an empty table, which counts as loaded: later calls find
    // no label and do not fetch the map again.
    if (error.failure() == CorpusFailure::disabled || error.failure() == CorpusFailure::cancelled) throw;
    labels_ = QHash<qint64, QString>();
  }
}

QCoro::Task<std::shared_ptr<const CategoryGraph>> ArticleCorpus::categoryGraph() {
  const auto self = shared_from_this();
  // Copies throughout: QCoro moves from a member given to co_return.
  if (std::shared_ptr<const CategoryGraph> kept = categoryGraph_) co_return kept;
  CategoryGraph graph;
  try {
    QCoro::Task<nlohmann::json> fetching = store_->fetchCoreFile(version_, QStringLiteral("categories.json"));
    graph = parseCategoryGraph(co_await fetching);
  } catch (const CorpusException& error) {
    // Any other corpus failure falls through with the default graph, which is then kept, so this
    // corpus does not ask for the file again.
    if (error.failure() == CorpusFailure::disabled || error.failure() == CorpusFailure::cancelled) throw;
  }
  // A concurrent call may have set the graph during the fetch. The first one stays, so callers
  // share one object.
  if (!categoryGraph_) categoryGraph_ = std::make_shared<const CategoryGraph>(std::move(graph));
  std::shared_ptr<const CategoryGraph> kept = categoryGraph_;
  co_return kept;
}

QCoro::Task<std::optional<QString>> ArticleCorpus::topicLabel(QString arxivId) {
  const auto self = shared_from_this();
  if (!labels_) {
    QCoro::Task<> loading = loadLabels();
    co_await loading;
  }
  const QString key = paperShardKey(arxivId);
  // The walk goes from "topic_groups" by shard group to a group file, from its "chunks" by shard
  // key to a chunk file, and from that file's "topics" by paper id to an integer that selects the
  // label. A missing step gives no label, while a failed read is raised.
  const std::optional<QString> groupFile = text(member(member(papersIndex_, "topic_groups"), shardGroup(key)));
  if (!groupFile) co_return std::nullopt;
  QCoro::Task<nlohmann::json> readingGroup = readJson(QStringLiteral("papers"), *groupFile);
  const nlohmann::json group = co_await readingGroup;
  const std::optional<QString> chunkFile = text(member(member(group, "chunks"), key));
  if (!chunkFile) co_return std::nullopt;
  QCoro::Task<nlohmann::json> readingChunk = readJson(QStringLiteral("papers"), *chunkFile);
  const nlohmann::json chunk = co_await readingChunk;
  const nlohmann::json& topic = member(member(chunk, "topics"), arxivId);
  if (!topic.is_number_integer()) co_return std::nullopt;
  // A copy, read without detaching: the label outlives any later reload of the map.
  const std::optional<QString> label = labels_->contains(topic.get<qint64>())
                                           ? std::optional<QString>(labels_->value(topic.get<qint64>()))
                                           : std::nullopt;
  co_return label;
}

QCoro::Task<std::optional<PaperRecord>> ArticleCorpus::paperRecord(QString arxivId) {
  const auto self = shared_from_this();
  const QString key = paperShardKey(arxivId);
  // The same walk as in topicLabel, but starting from "groups", and the entry under the shard key
  // is an object that names two files instead of one.
  const std::optional<QString> groupFile = text(member(member(papersIndex_, "groups"), shardGroup(key)));
  if (!groupFile) co_return std::nullopt;
  QCoro::Task<nlohmann::json> readingGroup = readJson(QStringLiteral("papers"), *groupFile);
  const nlohmann::json group = co_await readingGroup;
  const nlohmann::json& chunks = member(member(group, "chunks"), key);
  const std::optional<QString> metaFile = text(member(chunks, "meta"));
  const std::optional<QString> textFile = text(member(chunks, "text"));
  if (!metaFile || !textFile) co_return std::nullopt;
  // Both chunks are requested before either is awaited.
  QCoro::Task<nlohmann::json> readingMeta = readJson(QStringLiteral("papers"), *metaFile);
  // A QCoro task starts running when it is called, so this read is under way before awaitBoth
  // waits for the other.
  QCoro::Task<nlohmann::json> readingText = readJson(QStringLiteral("papers"), *textFile);
  QCoro::Task<std::pair<nlohmann::json, nlohmann::json>> reading = awaitBoth(std::move(readingMeta), std::move(readingText));
  const std::pair<nlohmann::json, nlohmann::json> read = co_await reading;
  const nlohmann::json* metaEntry = firstWithId(read.first, arxivId);
  if (!metaEntry) co_return std::nullopt;
  const nlohmann::json* textEntry = firstWithId(read.second, arxivId);
  // The meta entry is required, but a paper absent from the text chunk still gives a record, built
  // with an empty object in place of its text entry.
  co_return paperRecordFrom(*metaEntry, textEntry ? *textEntry : nlohmann::json::object());
}

QCoro::Task<QStringList> ArticleCorpus::topicFiles(QString category, bool pinned) {
  const auto self = shared_from_this();
  // For a recent file "r" and a current manifest "c" that names "a" and "b", the result is
  // papers/r, search/c, search/a, search/b. A category found in neither index gives an empty list.
  QStringList files;
  if (const std::optional<QString> recent = text(member(member(papersIndex_, "recent"), category)))
    files << QStringLiteral("papers/") + *recent;
  const nlohmann::json& segments = member(member(searchIndex_, "segments"), category);
  if (!segments.is_object()) co_return files;
  const QStringList kinds = pinned ? QStringList{"current", "frozen"} : QStringList{"current"};
  for (const QString& kind : kinds) {
    const std::optional<QString> manifestName = text(member(segments, kind));
    if (!manifestName) continue;
    const QString manifestFile = QStringLiteral("search/") + *manifestName;
    files << manifestFile;
    QCoro::Task<nlohmann::json> fetching = store_->fetchFile(manifestFile, true);
    // Read directly from the store, so the manifest takes no place in the decoded-file cache. A
    // failure is raised and the files gathered so far are lost.
    const nlohmann::json manifest = co_await fetching;
    const nlohmann::json& names = member(manifest, "names");
    if (names.is_array())
      for (const nlohmann::json& name : names)
        if (const std::optional<QString> file = text(name)) files << QStringLiteral("search/") + *file;
  }
  co_return files;
}

QCoro::Task<std::shared_ptr<ArticleCorpus>> CorpusDataset::open() {
  // Taken before the first suspension: the opener may be a temporary.
  const std::shared_ptr<CorpusStore> store = store_;
  QCoro::Task<nlohmann::json> loading = store->loadDescriptor();
  const nlohmann::json descriptor = co_await loading;
  std::optional<DescriptorNames> names;
  try {
    names = checkDescriptor(descriptor);
  } catch (const CorpusException& error) {
    if (error.failure() == CorpusFailure::tooNew) store->noteDatasetTooNew();
    throw;
  }
  QCoro::Task<nlohmann::json> fetchingPapers = store->fetchFile(names->papersIndex, true);
  QCoro::Task<nlohmann::json> fetchingSearch = store->fetchFile(names->searchIndex, true);
  QCoro::Task<std::pair<nlohmann::json, nlohmann::json>> fetching = awaitBoth(std::move(fetchingPapers), std::move(fetchingSearch));
  std::pair<nlohmann::json, nlohmann::json> indexes = co_await fetching;
  // Both indexes must carry the descriptor's version before a corpus is built, so papers and
  // search data of different versions are not combined.
  checkDatasetIndex(indexes.first, names->version);
  checkDatasetIndex(indexes.second, names->version);
  // The corpus has to be made as a shared_ptr because its reads call shared_from_this.
  co_return std::make_shared<ArticleCorpus>(store, names->version, std::move(indexes.first), std::move(indexes.second));
}

} // namespace corvane
