#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// A search result: the paper's arXiv id and the share of the query's weight it matched (0 to 1,
// four decimals).
struct ArticleHit {
  QString id;
  double coverage = 0.0;
  friend bool operator==(const ArticleHit&, const ArticleHit&) = default;
};

// The arXiv id of a numeric paper code (YYMM x 100000 + sequence); none for a negative code.
std::optional<QString> arxivIdOfCode(std::int64_t code);

// One posting read from a bucket: a numeric paper code or a text id, and its weight code (low
// byte: strength; the rest: high value).
struct Posting {
  std::int64_t code = -1;  // -1 for a text id
  QString textId;
  std::int64_t weightCode = 0;
};

// The postings of one bucket record: numeric codes first (gaps summed), then text ids. A pair is
// read as far as both of its lists reach; a negative or non-integer value, or a sum that would
// overflow, ends that pair.
std::vector<Posting> decodePostings(const nlohmann::json& record);

// One bucket record to score. A search's record shares the loaded bucket file it lies in, so
// scoring reads the postings in place instead of copying them; a record given alone is owned.
class PostingRecord {
 public:
  PostingRecord(nlohmann::json record);
  PostingRecord(std::shared_ptr<const nlohmann::json> file, const nlohmann::json& record);
  const nlohmann::json& operator*() const { return *record_; }

 private:
  std::shared_ptr<const nlohmann::json> record_;
};

// A term ready for scoring: its idf-weighted weight, whether it is primary, and its bucket
// records in category then segment order.
struct ScoredTerm {
  double termWeight = 0.0;
  bool primary = false;
  std::vector<PostingRecord> records;
};

// The year of a posting's paper: from its code or a new-style id (YYMM: 20YY), or an old-style
// id (YY from 91: 19YY, else 20YY); none when the id shows no year.
std::optional<int> postingYear(const Posting& posting);

std::size_t postingCount(const std::vector<ScoredTerm>& terms);

// Scores the papers the terms reach and keeps the best `limit`: full marked matches first, then
// the smaller high value minus primary count among those, then the higher score, then the id.
// Under `sinceYear` a paper older than it, or of no readable year, gets no entry at all.
std::vector<ArticleHit> scoreArticleHits(const std::vector<ScoredTerm>& terms, int primaryCount, int limit,
                                         std::optional<int> sinceYear = std::nullopt);

} // namespace corvane
