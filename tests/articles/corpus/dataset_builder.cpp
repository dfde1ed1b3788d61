/*
 * Turns a list of papers, topic labels and search terms into the complete set of files a dataset
 * server would hold, in memory. Work runs from the leaves up: put() stores a file and returns a
 * name derived from its content, and that name is written into the file one level above, ending
 * with the two indexes and the descriptor. For that reason a file must be finished before its
 * parent is put. The files gather in files_ under bare names, and build() sorts them into folders
 * at the end.
 */
#include "dataset_builder.h"

#include "articles/corpus/paper_record.h"
#include "articles/corpus/search_terms.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <zlib.h>

namespace corvane::test {

// Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own. The buffer is
// at least deflateBound() long, so a single deflate call with Z_FINISH can take all the input, and
// total_out then gives the length to keep.
QByteArray gzipBytes(const QByteArray& plain) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
  stream.avail_in = uInt(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  return out;
}

QString contentAddressedName(const QString& base, const QByteArray& plain, bool gzip) {
  // The digest covers the unpacked bytes even for a .gz name, so a reader has to unpack first and
  // compare afterwards.
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha256).toHex().left(12));
  return base + u'.' + digest + QStringLiteral(".json") + (gzip ? QStringLiteral(".gz") : QString());
}

DatasetBuilder& DatasetBuilder::add(BuiltPaper paper) {
  papers_.append(std::move(paper));
  return *this;
}

DatasetBuilder& DatasetBuilder::label(qint64 topic, QString text) {
  labels_.insert(topic, std::move(text));
  return *this;
}

// A second call for the same id replaces its terms. buildSearchFiles() looks terms up by the ids
// in papers_, so they reach a file only for a paper that was also added.
DatasetBuilder& DatasetBuilder::terms(QString id, QMap<QString, qint64> weightCodes) {
  terms_.insert(std::move(id), std::move(weightCodes));
  return *this;
}

namespace {

// The numeric code of a new-style id, or none for an id kept as text.
std::optional<qint64> paperCode(const QString& id) {
  // The part before the dot is multiplied by 100000 to leave five digits for the rest: 2409.12345
  // becomes 240912345. An id such as hep-th/9901001 does not match and stays text.
  static const QRegularExpression newStyle(QStringLiteral("^(\\d{4})\\.(\\d{4,5})$"));
  const auto match = newStyle.match(id);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toLongLong() * 100000 + match.captured(2).toLongLong();
}

} // namespace

nlohmann::json DatasetBuilder::buildSearchFiles() {
  // Goes by the first four characters of the creation date. With currentYear 2026, a paper from
  // 2026 is current and one from 2024 frozen; a date without a leading year reads as 0 and lands
  // in frozen.
  const auto segmentOf = [&](const BuiltPaper& paper) {
    return paper.created.left(4).toInt() >= currentYear ? std::string("current") : std::string("frozen");
  };
  QStringList allCategories;
  nlohmann::json categoryDocs = nlohmann::json::object();
  for (const BuiltPaper& paper : papers_)
    for (const QString& category : paper.categories) {
      if (!allCategories.contains(category)) allCategories << category;
      // A paper counts once in each of its categories, so these counts can add up to more than the
      // number of papers.
      categoryDocs[category.toStdString()] = categoryDocs.value(category.toStdString(), 0) + 1;
    }
  nlohmann::json route = nlohmann::json::object();
  nlohmann::json segments = nlohmann::json::object();
  for (const std::string segment : {"current", "frozen"}) {
    // A term's file is termHash modulo the number of files, here for shards and below for buckets.
    // Both counts must be at least 1, and with 1 every term lands in file 0.
    std::vector<nlohmann::json> shardFiles(std::size_t(shards), nlohmann::json{{"terms", nlohmann::json::object()}});
    for (const BuiltPaper& paper : papers_) {
      if (segmentOf(paper) != segment) continue;
      const QMap<QString, qint64> paperTerms = terms_.value(paper.id);
      for (auto term = paperTerms.begin(); term != paperTerms.end(); ++term) {
        nlohmann::json& entry = shardFiles[termHash(term.key()) % std::uint32_t(shards)]["terms"][term.key().toStdString()];
        // Indexing created a null entry if the term is new to this shard, so the counters are set
        // up on first sight.
        if (!entry.is_object()) entry = {{"df", 0}, {"c", nlohmann::json::object()}};
        // The term's paper count rises once per paper, the count under "c" once per category: a
        // paper in quant-ph and cs.IT adds 1 to "df" and 1 to each of the two.
        entry["df"] = entry["df"].get<int>() + 1;
        for (const QString& category : paper.categories)
          entry["c"][category.toStdString()] = entry["c"].value(category.toStdString(), 0) + 1;
      }
    }
    // Shards without terms are written too, so that a name's position in the route is its shard
    // number.
    for (int i = 0; i < shards; ++i)
      route[segment].push_back(put(QStringLiteral("shard-%1-%2").arg(QString::fromStdString(segment)).arg(i), shardFiles[std::size_t(i)]).toStdString());

    for (const QString& category : allCategories) {
      // Keeps dots out of the base name, where they set off the digest: cs.IT becomes cs_IT.
      const QString safe = QString(category).replace(u'.', u'_');
      // Term to (code or text id, weight code) in code order.
      QMap<QString, QList<std::pair<QString, qint64>>> postings;
      for (const BuiltPaper& paper : papers_) {
        if (segmentOf(paper) != segment || !paper.categories.contains(category)) continue;
        const QMap<QString, qint64> paperTerms = terms_.value(paper.id);
        for (auto term = paperTerms.begin(); term != paperTerms.end(); ++term)
          postings[term.key()].append({paper.id, term.value()});
      }
      std::vector<nlohmann::json> bucketFiles(std::size_t(buckets), nlohmann::json{{"terms", nlohmann::json::object()}});
      for (auto term = postings.begin(); term != postings.end(); ++term) {
        QList<std::pair<qint64, qint64>> numeric;
        nlohmann::json record = {{"n", nlohmann::json::array()}, {"nw", nlohmann::json::array()},
                                 {"s", nlohmann::json::array()}, {"sw", nlohmann::json::array()}};
        for (const auto& [id, weight] : term.value()) {
          if (const auto code = paperCode(id)) {
            numeric.append({*code, weight});
          } else {
            record["s"].push_back(id.toStdString());
            record["sw"].push_back(weight);
          }
        }
        // Sorting must come before the differences are taken, or some would be negative. Codes
        // 240900001 and 240912345 are stored as 240900001 and 12344. Each weight travels with its
        // code, so "n" and "nw" stay parallel, as "s" and "sw" do for text ids.
        std::sort(numeric.begin(), numeric.end());
        qint64 previous = 0;
        for (const auto& [code, weight] : numeric) {
          record["n"].push_back(code - previous);
          record["nw"].push_back(weight);
          previous = code;
        }
        bucketFiles[termHash(term.key()) % std::uint32_t(buckets)]["terms"][term.key().toStdString()] = record;
      }
      nlohmann::json names = nlohmann::json::array();
      for (int i = 0; i < buckets; ++i) {
        // The first bucket has no number and later ones do: seg-cs_IT-current, then
        // seg-cs_IT-current-1. The order in names is the bucket number.
        const QString base = QStringLiteral("seg-%1-%2").arg(safe, QString::fromStdString(segment)) + (i ? QStringLiteral("-%1").arg(i) : QString());
        names.push_back(put(base, bucketFiles[std::size_t(i)]).toStdString());
      }
      segments[category.toStdString()][segment] =
          put(QStringLiteral("manifest-%1-%2").arg(safe, QString::fromStdString(segment)), {{"names", names}, {"buckets", buckets}}).toStdString();
    }
  }
  return {{"route", route}, {"segments", segments}, {"docs", papers_.size()}, {"category_docs", categoryDocs}, {"current_year", currentYear}};
}

QString DatasetBuilder::put(const QString& base, const nlohmann::json& value) {
  const QByteArray plain = QByteArray::fromStdString(value.dump());
  // Takes the current flag and flips it for the next call, so plain and gzip files alternate,
  // starting with a plain one. The flag is not reset by build(), so a second build can pack other
  // files and give them other names.
  const bool packed = std::exchange(nextPacked_, !nextPacked_);
  const QString name = contentAddressedName(base, plain, packed);
  files_.insert(name, packed ? gzipBytes(plain) : plain);
  return name;
}

QMap<QString, QByteArray> DatasetBuilder::build() {
  files_.clear();
  // Shard key to its papers, and group to its shard keys.
  QMap<QString, QList<BuiltPaper>> byKey;
  // Papers are grouped by shard key and the keys by group, using the application's own functions,
  // so the files sit where its reader looks for them.
  for (const BuiltPaper& paper : papers_) byKey[paperShardKey(paper.id)].append(paper);
  QMap<QString, QStringList> keysByGroup;
  for (auto it = byKey.begin(); it != byKey.end(); ++it) keysByGroup[shardGroup(it.key())] << it.key();

  nlohmann::json groups = nlohmann::json::object();
  nlohmann::json topicGroups = nlohmann::json::object();
  for (auto group = keysByGroup.begin(); group != keysByGroup.end(); ++group) {
    nlohmann::json chunks = nlohmann::json::object();
    nlohmann::json topicChunks = nlohmann::json::object();
    for (const QString& key : group.value()) {
      nlohmann::json meta = nlohmann::json::array();
      nlohmann::json text = nlohmann::json::array();
      nlohmann::json topics = nlohmann::json::object();
      for (const BuiltPaper& paper : byKey[key]) {
        nlohmann::json categories = nlohmann::json::array();
        for (const QString& category : paper.categories) categories.push_back(category.toStdString());
        meta.push_back({{"id", paper.id.toStdString()}, {"title", paper.title.toStdString()}, {"categories", categories},
                        {"created", paper.created.toStdString()}});
        nlohmann::json entry = {{"id", paper.id.toStdString()}, {"authors", paper.authors.toStdString()},
                                {"abstract", paper.abstract.toStdString()}};
        // Novelty and topic are left out when a paper has none, instead of being written as null.
        if (!paper.novelty.is_null()) entry["novelty"] = paper.novelty;
        text.push_back(entry);
        if (paper.topic) topics[paper.id.toStdString()] = *paper.topic;
      }
      // A slash in the key would put the file in a subfolder, so it becomes a hyphen in the file
      // name; the index still uses the real key.
      const QString safeKey = QString(key).replace(u'/', u'-');
      chunks[key.toStdString()] = {{"meta", put(QStringLiteral("meta-") + safeKey, {{"papers", meta}}).toStdString()},
                                   {"text", put(QStringLiteral("text-") + safeKey, {{"papers", text}}).toStdString()}};
      topicChunks[key.toStdString()] = put(QStringLiteral("topics-") + safeKey, {{"topics", topics}}).toStdString();
    }
    groups[group.key().toStdString()] = put(QStringLiteral("group-") + group.key(), {{"chunks", chunks}}).toStdString();
    topicGroups[group.key().toStdString()] = put(QStringLiteral("topic-group-") + group.key(), {{"chunks", topicChunks}}).toStdString();
  }
  QStringList categories;
  for (const BuiltPaper& paper : papers_)
    if (!paper.categories.isEmpty() && !categories.contains(paper.categories.first())) categories << paper.categories.first();
  nlohmann::json recent = nlohmann::json::object();
  for (const QString& category : categories) {
    const QString safe = QString(category).replace(u'.', u'_');
    nlohmann::json ids = nlohmann::json::array();
    for (const BuiltPaper& paper : papers_)
      if (paper.categories.value(0) == category) ids.push_back(paper.id.toStdString());
    recent[category.toStdString()] = put(QStringLiteral("recent-") + safe, {{"ids", ids}}).toStdString();
  }
  nlohmann::json searchIndex = buildSearchFiles();
  searchIndex["version"] = version.toStdString();
  // An override makes the papers index disagree with the descriptor; the search index keeps the
  // dataset's version.
  const std::string indexVersion = papersIndexVersion.value_or(version).toStdString();
  papersIndexName = QStringLiteral("papers/") +
                    put(QStringLiteral("index"), {{"version", indexVersion}, {"recent", recent}, {"groups", groups}, {"topic_groups", topicGroups}});
  searchIndexName = QStringLiteral("search/") + put(QStringLiteral("index"), searchIndex);
  // Files under "papers/" and "search/" are named relative to those folders in the indexes.
  QMap<QString, QByteArray> laidOut;
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    // The folder follows from the base name's prefix. Both indexes have the base name "index", so
    // the search one is recognised by its full name.
    const bool search = it.key().startsWith(QLatin1String("seg-")) || it.key().startsWith(QLatin1String("manifest-")) ||
                        it.key().startsWith(QLatin1String("shard-")) ||
                        QStringLiteral("search/") + it.key() == searchIndexName;
    laidOut.insert((search ? QStringLiteral("search/") : QStringLiteral("papers/")) + it.key(), it.value());
  }
  nlohmann::json nodes = nlohmann::json::array();
  for (auto it = labels_.begin(); it != labels_.end(); ++it) nodes.push_back({{"id", it.key()}, {"label", it.value().toStdString()}});
  // Core files get their path from the version, not from a digest, and stay unpacked, so they
  // bypass put().
  laidOut.insert(QStringLiteral("core/%1/map.json").arg(version), QByteArray::fromStdString(nlohmann::json{{"nodes", nodes}}.dump()));
  if (!categoryGraph.is_null())
    laidOut.insert(QStringLiteral("core/%1/categories.json").arg(version), QByteArray::fromStdString(categoryGraph.dump()));
  nlohmann::json descriptor = {
      {"version", version.toStdString()},
      {"format_version", 1},
      {"core", {{"format_version", 5}}},
      {"extensions",
       {{"papers", {{"format_version", 2}, {"index", papersIndexName.toStdString()}}},
        {"search", {{"format_version", 4}, {"index", searchIndexName.toStdString()}}}}}};
  // Applied last, so a patch can change any member written above; a null in it removes the member.
  descriptor.merge_patch(descriptorPatch);
  laidOut.insert(QStringLiteral("dataset.json"), QByteArray::fromStdString(descriptor.dump()));
  return laidOut;
}

void DatasetBuilder::serve(LoopbackHttpServer& server) {
  const QMap<QString, QByteArray> files = build();
  for (auto it = files.begin(); it != files.end(); ++it)
    server.respond("/topic-map/" + it.key().toUtf8(), CannedResponse{.body = it.value()});
}

} // namespace corvane::test
