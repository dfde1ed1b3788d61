#include "dataset_builder.h"

#include "articles/corpus/paper_record.h"

#include <QCryptographicHash>

#include <zlib.h>

namespace corvane::test {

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

QString DatasetBuilder::put(const QString& base, const nlohmann::json& value) {
  const QByteArray plain = QByteArray::fromStdString(value.dump());
  const bool packed = std::exchange(nextPacked_, !nextPacked_);
  const QString name = contentAddressedName(base, plain, packed);
  files_.insert(name, packed ? gzipBytes(plain) : plain);
  return name;
}

QMap<QString, QByteArray> DatasetBuilder::build() {
  files_.clear();
  // Shard key to its papers, and group to its shard keys.
  QMap<QString, QList<BuiltPaper>> byKey;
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
        if (!paper.novelty.is_null()) entry["novelty"] = paper.novelty;
        text.push_back(entry);
        if (paper.topic) topics[paper.id.toStdString()] = *paper.topic;
      }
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
  nlohmann::json segments = nlohmann::json::object();
  for (const QString& category : categories) {
    const QString safe = QString(category).replace(u'.', u'_');
    nlohmann::json ids = nlohmann::json::array();
    for (const BuiltPaper& paper : papers_)
      if (paper.categories.value(0) == category) ids.push_back(paper.id.toStdString());
    recent[category.toStdString()] = put(QStringLiteral("recent-") + safe, {{"ids", ids}}).toStdString();
    nlohmann::json segment = nlohmann::json::object();
    for (const char* kind : {"current", "frozen"}) {
      const QString part = put(QStringLiteral("seg-%1-%2").arg(safe, kind), {{"postings", ids}});
      segment[kind] = put(QStringLiteral("manifest-%1-%2").arg(safe, kind), {{"names", {part.toStdString()}}}).toStdString();
    }
    segments[category.toStdString()] = segment;
  }
  const std::string indexVersion = papersIndexVersion.value_or(version).toStdString();
  papersIndexName = QStringLiteral("papers/") +
                    put(QStringLiteral("index"), {{"version", indexVersion}, {"recent", recent}, {"groups", groups}, {"topic_groups", topicGroups}});
  searchIndexName = QStringLiteral("search/") + put(QStringLiteral("index"), {{"version", version.toStdString()}, {"segments", segments}});
  // Files under "papers/" and "search/" are named relative to those folders in the indexes.
  QMap<QString, QByteArray> laidOut;
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    const bool search = it.key().startsWith(QLatin1String("seg-")) || it.key().startsWith(QLatin1String("manifest-")) ||
                        QStringLiteral("search/") + it.key() == searchIndexName;
    laidOut.insert((search ? QStringLiteral("search/") : QStringLiteral("papers/")) + it.key(), it.value());
  }
  nlohmann::json nodes = nlohmann::json::array();
  for (auto it = labels_.begin(); it != labels_.end(); ++it) nodes.push_back({{"id", it.key()}, {"label", it.value().toStdString()}});
  laidOut.insert(QStringLiteral("core/%1/map.json").arg(version), QByteArray::fromStdString(nlohmann::json{{"nodes", nodes}}.dump()));
  nlohmann::json descriptor = {
      {"version", version.toStdString()},
      {"format_version", 1},
      {"core", {{"format_version", 5}}},
      {"extensions",
       {{"papers", {{"format_version", 2}, {"index", papersIndexName.toStdString()}}},
        {"search", {{"format_version", 4}, {"index", searchIndexName.toStdString()}}}}}};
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
