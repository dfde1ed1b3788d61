/*
 * Ranks articles for a query by walking the index in stages: the manifest in memory, then term
 * shards, then category manifests, then posting buckets. The names for one stage come from what
 * the stage before it gave, so the stages run in sequence, while the files within a stage are read
 * together through readAll. A term's hash picks its entry in each list of names. Absent members,
 * or members of the wrong kind, read as null or as a fallback number, so such gaps thin the result
 * instead of ending the search.
 */
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/query_terms.h"
#include "articles/corpus/search_terms.h"
#include "app/log/log.h"
#include "storage/store/run_on_worker.h"

#include <QElapsedTimer>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace corvane {
namespace {

// From this many postings on, scoring moves to a worker; below it, scoring runs inline.
constexpr std::size_t kWorkerPostings = 20000;
// Lift fills up to three places, so at least two of the five are left for the plain counts.
constexpr int kLiftCategories = 3;
constexpr int kMostCategories = 5;
const char* const kSegments[] = {"frozen", "current"};

// Gives a shared null for a missing level, so calls can be chained without checks between them.
// The result refers into the value passed in, which must outlive it.
const nlohmann::json& member(const nlohmann::json& value, const std::string& key) {
  static const nlohmann::json none;
  if (!value.is_object()) return none;
  const auto found = value.find(key);
  return found != value.end() ? *found : none;
}
std::optional<QString> textOf(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}
double numberOr(const nlohmann::json& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }

// Near zero, 1.0 + x rounds away the low digits of x, so a short series stands in for the
// logarithm: x = 0.0001 gives about 0.000099995.
double log1pSmall(double x) { return std::abs(x) <= 0.0001 ? x - x * x / 2 + x * x * x / 3 : std::log(1.0 + x); }

// Sums over the shards of both segments. A df of 0 means that no shard knew the term, and such a
// term is left out of the scoring.
struct TermStats {
  double df = 0.0;
  QMap<QString, double> categoryCounts;
};

// The entry a term's hash picks from a list of names, when it is a text.
std::optional<QString> pickByHash(const nlohmann::json& names, std::uint32_t hash, std::uint64_t modulus) {
  // The modulus is a divisor below, so zero has to be refused first.
  if (!names.is_array() || modulus == 0) return std::nullopt;
  // A hash of 10 with a modulus of 4 picks entry 2. The modulus can be a count stated in a file
  // and larger than the list, hence the bound check that follows.
  const std::size_t at = std::size_t(hash % modulus);
  return at < names.size() ? textOf(names[at]) : std::nullopt;
}

// Loads every distinct name at once and waits for all of them.
// Shared, not copied: a warm search would otherwise copy every bucket it reads.
using LoadedFiles = QHash<QString, std::shared_ptr<const nlohmann::json>>;

// QCoro tasks start when they are called, so the first loop sets the reads going and the second
// collects them. A file wanted by several terms is read once. The corpus comes by reference and
// must stay alive until the task ends.
QCoro::Task<LoadedFiles> readAll(ArticleCorpus& corpus, QStringList names) {
  names.removeDuplicates();
  std::vector<QCoro::Task<std::shared_ptr<const nlohmann::json>>> reads;
  reads.reserve(std::size_t(names.size()));
  for (const QString& name : names) reads.push_back(corpus.readShared(QStringLiteral("search"), name));
  LoadedFiles loaded;
  for (qsizetype i = 0; i < names.size(); ++i) loaded.insert(names[i], co_await reads[std::size_t(i)]);
  co_return loaded;
}

// A loaded file by reference.
const nlohmann::json& loadedFile(const LoadedFiles& files, const QString& name) {
  // A name that was not loaded and a null pointer both read as JSON null.
  static const nlohmann::json none;
  const auto found = files.constFind(name);
  return found != files.constEnd() && *found ? **found : none;
}

QStringList orderedByScore(const QMap<QString, double>& scores) {
  QStringList codes = scores.keys();  // QMap keys come in code order, so ties keep it
  std::stable_sort(codes.begin(), codes.end(), [&](const QString& a, const QString& b) { return scores[a] > scores[b]; });
  return codes;
}

// Ranks categories in two ways: lift favours those where the terms are unusually frequent, count
// those where they occur most. Both are weighted by idf, so rare terms have more say.
QStringList chooseCategories(const QStringList& terms, const QHash<QString, TermStats>& stats, const nlohmann::json& manifest,
                             double docs) {
  const nlohmann::json& sizes = member(manifest, "category_docs");
  QMap<QString, double> lift, count;
  for (const QString& term : terms) {
    const TermStats& stat = stats[term];
    // df is a divisor below, and a term without one says nothing about categories.
    if (stat.df == 0.0) continue;
    const double idf = termIdf(docs, stat.df);
    for (auto it = stat.categoryCounts.begin(); it != stat.categoryCounts.end(); ++it) {
      const double size = numberOr(member(sizes, it.key().toStdString()), 0.0);
      // The logarithm is taken of the term's rate in the category over its rate in the whole set.
      // With 10,000 docs, a df of 50 and 10 hits in a category of 100, that is 10 / 100 * 10,000 /
      // 50 = 20. A category of unknown size adds 0 instead of dividing by zero.
      lift[it.key()] += size == 0.0 ? 0.0 : idf * log1pSmall(it.value() / size * docs / stat.df);
      count[it.key()] += idf * log1pSmall(it.value());
    }
  }
  // With the lift order a, b, c, d and the count order b, d, e, the result is a, b, c, d, e.
  QStringList chosen = orderedByScore(lift).mid(0, kLiftCategories);
  for (const QString& code : orderedByScore(count))
    if (chosen.size() < kMostCategories && !chosen.contains(code)) chosen << code;
  return chosen;
}

} // namespace

QCoro::Task<std::vector<ArticleHit>> ArticleCorpus::search(QString query, int limit, ArticleSearchOptions options) {
  // Keeps the corpus alive across the awaits, since the manifest below is a reference into it.
  const auto self = shared_from_this();
  QElapsedTimer stopwatch;
  stopwatch.start();
  QStringList terms = tokenizeQuery(query);
  terms.removeDuplicates();
  // The cut comes before the sort, so the terms the tokenizer gave first are kept. A negative
  // maximum becomes 0, because mid() with a length of -1 would keep the whole list.
  if (options.maxTerms) terms = terms.mid(0, std::max(0, *options.maxTerms));
  std::sort(terms.begin(), terms.end());
  if (terms.isEmpty()) co_return {};
  const auto weightOf = [&](const QString& term) { return options.weights.value(term, 1.0); };

  const nlohmann::json& manifest = searchIndex_;
  const nlohmann::json& currentYear = member(manifest, "current_year");
  std::vector<std::string> searched = {"frozen", "current"};
  // With a current year of 2024, a search since 2024 skips the frozen segment's postings, while
  // one since 2023 reads both segments.
  if (options.sinceYear && currentYear.is_number_integer() && *options.sinceYear >= currentYear.get<int>()) searched = {"current"};
  const double docs = numberOr(member(manifest, "docs"), 1.0);

  // Term statistics always come from both segments.
  QHash<QString, std::uint32_t> hashes;
  for (const QString& term : terms) hashes.insert(term, termHash(term));
  QStringList shardNames;
  QHash<QString, QStringList> shardsOfTerm;
  for (const QString& term : terms)
    for (const char* segment : kSegments) {
      const nlohmann::json& route = member(member(manifest, "route"), segment);
      // Here the list's own length is the modulus; the buckets further down use a count stated in
      // their manifest.
      if (const auto name = pickByHash(route, hashes[term], route.is_array() ? route.size() : 0)) {
        shardNames << *name;
        shardsOfTerm[term] << *name;
      }
    }
  QCoro::Task<LoadedFiles> readingShards = readAll(*this, shardNames);
  const LoadedFiles shards = co_await readingShards;
  QHash<QString, TermStats> stats;
  for (const QString& term : terms) {
    TermStats& stat = stats[term];
    for (const QString& shard : shardsOfTerm.value(term)) {
      const nlohmann::json& entry = member(member(loadedFile(shards, shard), "terms"), term.toStdString());
      // A df of 120 in the frozen shard and 5 in the current one makes 125.
      stat.df += numberOr(member(entry, "df"), 0.0);
      const nlohmann::json& counts = member(entry, "c");
      if (counts.is_object())
        for (auto it = counts.begin(); it != counts.end(); ++it)
          stat.categoryCounts[QString::fromStdString(it.key())] += numberOr(*it, 0.0);
    }
  }
  if (options.maxTerms) {
    QStringList known;
    for (const QString& term : terms)
      if (stats[term].df > 0.0) known << term;
    std::sort(known.begin(), known.end(), [&](const QString& a, const QString& b) {
      if (weightOf(a) != weightOf(b)) return weightOf(a) > weightOf(b);
      if (stats[a].df != stats[b].df) return stats[a].df < stats[b].df;
      return a < b;
    });
    known = known.mid(0, *options.maxTerms);
    std::sort(known.begin(), known.end());
    terms = known;
  }

  const QStringList categories =
      options.category ? QStringList{*options.category} : chooseCategories(terms, stats, manifest, docs);
  QStringList manifestNames;  // category then segment order
  // Five categories in two segments give at most ten manifests. A pair for which the manifest has
  // no text is skipped.
  for (const QString& category : categories)
    for (const std::string& segment : searched)
      if (const auto name = textOf(member(member(member(manifest, "segments"), category.toStdString()), segment))) manifestNames << *name;
  QCoro::Task<LoadedFiles> readingManifests = readAll(*this, manifestNames);
  const LoadedFiles manifests = co_await readingManifests;
  QStringList bucketNames;
  QHash<QString, QStringList> bucketsOfTerm;
  for (const QString& name : manifestNames) {
    const nlohmann::json& segmentManifest = loadedFile(manifests, name);
    const nlohmann::json& buckets = member(segmentManifest, "buckets");
    const nlohmann::json& names = member(segmentManifest, "names");
    // The count is read as unsigned below, where a negative one would turn into a huge modulus.
    if (!names.is_array() || !buckets.is_number_integer() || buckets.get<std::int64_t>() <= 0) continue;
    for (const QString& term : terms)
      if (const auto bucket = pickByHash(names, hashes[term], buckets.get<std::uint64_t>())) {
        bucketNames << *bucket;
        bucketsOfTerm[term] << *bucket;
      }
  }
  QCoro::Task<LoadedFiles> readingBuckets = readAll(*this, bucketNames);
  const LoadedFiles buckets = co_await readingBuckets;

  // Only terms the index knows set the top weight; otherwise an unknown heavy term would leave no
  // term primary.
  double topWeight = 0.0;
  for (const QString& term : terms)
    if (stats[term].df > 0.0) topWeight = std::max(topWeight, weightOf(term));
  std::vector<ScoredTerm> scored;
  int primaryCount = 0;
  for (const QString& term : terms) {
    if (stats[term].df <= 0.0) continue;
    // Weights of 1, 1 and 0.4 make two primary terms.
    ScoredTerm entry{termIdf(docs, stats[term].df) * weightOf(term), weightOf(term) >= topWeight, {}};
    for (const QString& bucket : bucketsOfTerm.value(term)) {
      const nlohmann::json& record = member(member(loadedFile(buckets, bucket), "terms"), term.toStdString());
      if (record.is_object()) entry.records.emplace_back(buckets.value(bucket), record);
    }
    primaryCount += entry.primary ? 1 : 0;
    scored.push_back(std::move(entry));
  }
  std::vector<ArticleHit> hits;
  if (postingCount(scored) >= kWorkerPostings) {
    // The lambda owns the terms and captures the other values by copy, so the worker needs nothing
    // from the corpus object.
    QCoro::Task<std::vector<ArticleHit>> scoring = runOnWorker(
        [scored = std::move(scored), primaryCount, limit, sinceYear = options.sinceYear] {
          return scoreArticleHits(scored, primaryCount, limit, sinceYear);
        });
    hits = co_await scoring;
  } else {
    hits = scoreArticleHits(scored, primaryCount, limit, options.sinceYear);
  }
  // Terms can share a file, so the lists may repeat names; the sets make the log count distinct
  // files.
  QSet<QString> shardSet(shardNames.begin(), shardNames.end());
  QSet<QString> manifestSet(manifestNames.begin(), manifestNames.end());
  QSet<QString> bucketSet(bucketNames.begin(), bucketNames.end());
  Log::debug(QStringLiteral("[search] done"),
             {CountLogField(QStringLiteral("terms"), terms.size()), CountLogField(QStringLiteral("categories"), categories.size()),
              CountLogField(QStringLiteral("files"), shardSet.size() + manifestSet.size() + bucketSet.size()),
              CountLogField(QStringLiteral("hits"), qint64(hits.size())),
              CountLogField(QStringLiteral("ms"), stopwatch.elapsed())});
  co_return hits;
}

} // namespace corvane
