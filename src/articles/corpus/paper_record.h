#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

struct NoveltyClaim {
  QString claim;
  QString sentence;
  bool operator==(const NoveltyClaim&) const = default;
};

// A paper's scored claims: what it claims as new, how many claims and prior papers were weighed.
struct NoveltyInfo {
  QList<NoveltyClaim> claims;
  qint64 claimCount = 0;
  qint64 priorPaperCount = 0;
  std::optional<double> score;
  bool operator==(const NoveltyInfo&) const = default;
};

struct PaperRecord {
  QString id;
  QString title;
  QStringList categories;
  std::optional<QString> created;
  std::optional<QString> authors;
  std::optional<QString> abstract;
  std::optional<NoveltyInfo> novelty;
};

// What a caller shows of a paper; `extra` is the caller's own value (a score, a snippet).
struct PaperSummary {
  QString id;
  QString title;
  std::optional<QString> year;
  QStringList categories;
  std::optional<QString> topicLabel;
  QString abstract;
  nlohmann::json extra;
};

// None when the value is not an object; members of the wrong kind read as absent.
std::optional<NoveltyInfo> parseNovelty(const nlohmann::json& value);
// The paper of a meta-chunk entry and its text-chunk entry (an empty object when it has none).
PaperRecord paperRecordFrom(const nlohmann::json& meta, const nlohmann::json& text);
// The abstract in one line, cut at 2,000 characters (code points) with "…".
PaperSummary paperSummary(const PaperRecord& record, std::optional<QString> topicLabel, nlohmann::json extra);

// "2409/024", "old/hep-th/9901/000" or "other/<two hex digits>".
QString paperShardKey(const QString& arxivId);
// The part of a shard key before its first "/".
QString shardGroup(const QString& shardKey);

// The first category of every result that has one, each once.
QStringList primaryCategories(const QList<QStringList>& resultCategories);

} // namespace corvane
