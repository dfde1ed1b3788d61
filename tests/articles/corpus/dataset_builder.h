#pragma once

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane::test {

struct BuiltPaper {
  QString id;
  QString title;
  QStringList categories;
  QString created;
  QString authors;
  QString abstract;
  std::optional<qint64> topic;
  nlohmann::json novelty;  // null: none
};

QByteArray gzipBytes(const QByteArray& plain);
// "<base>.<first 12 hex digits of SHA-256>.json", with ".gz" when packed.
QString contentAddressedName(const QString& base, const QByteArray& plain, bool gzip);

// Writes a whole dataset from a list of papers, the way the article-data service lays it out:
// every file but the descriptor and the core files named by its content, every other one gzip.
// `serve` puts each file under "/topic-map/" on a loopback server.
class DatasetBuilder {
 public:
  QString version = QStringLiteral("2026.12.01");
  // Merged into the descriptor ("format_version", "core", ...) to make a bad one.
  nlohmann::json descriptorPatch = nlohmann::json::object();
  std::optional<QString> papersIndexVersion;  // none: the dataset's
  // Search files: term shards per segment, buckets per category segment, and the year the
  // "current" segment covers (papers created that year or later).
  int shards = 1;
  int buckets = 1;
  int currentYear = 2026;
  // The core file "categories.json"; none is written while it is null.
  nlohmann::json categoryGraph;

  DatasetBuilder& add(BuiltPaper paper);
  DatasetBuilder& label(qint64 topic, QString text);
  // The search terms of a paper with their weight codes (high value x 256 + strength), as the
  // service would have extracted them.
  DatasetBuilder& terms(QString id, QMap<QString, qint64> weightCodes);

  // Relative name to bytes as served.
  QMap<QString, QByteArray> build();
  void serve(LoopbackHttpServer& server);

  // Names of the last build.
  QString papersIndexName;
  QString searchIndexName;

 private:
  QString put(const QString& base, const nlohmann::json& value);
  // The search index's members beyond "version": routes, segments and counts.
  nlohmann::json buildSearchFiles();

  QList<BuiltPaper> papers_;
  QMap<qint64, QString> labels_;
  QMap<QString, QMap<QString, qint64>> terms_;
  QMap<QString, QByteArray> files_;
  bool nextPacked_ = false;
};

} // namespace corvane::test
