#include "articles/corpus/search_scoring.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane {
namespace {

constexpr std::int64_t kPaperCodeScale = 100000;
constexpr std::int64_t kFourDigitSequenceUntil = 1500;

const nlohmann::json& listAt(const nlohmann::json& record, const char* key) {
  static const nlohmann::json empty = nlohmann::json::array();
  if (!record.is_object()) return empty;
  const auto found = record.find(key);
  return found != record.end() && found->is_array() ? *found : empty;
}

std::optional<std::int64_t> nonNegative(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto wide = value.get<std::uint64_t>();
    if (wide > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return std::int64_t(wide);
  }
  if (value.is_number_integer()) {
    const auto signedValue = value.get<std::int64_t>();
    if (signedValue < 0) return std::nullopt;
    return signedValue;
  }
  return std::nullopt;
}

struct PaperScore {
  QString id;
  double score = 0.0;
  double matched = 0.0;
  int markedCount = 0;
  std::int64_t highValue = 0;
};

} // namespace

std::optional<QString> arxivIdOfCode(std::int64_t code) {
  if (code < 0) return std::nullopt;
  const std::int64_t month = code / kPaperCodeScale;
  const std::int64_t sequence = code % kPaperCodeScale;
  const int sequenceDigits = month <= kFourDigitSequenceUntil ? 4 : 5;
  return QStringLiteral("%1.%2").arg(month, 4, 10, QLatin1Char('0')).arg(sequence, sequenceDigits, 10, QLatin1Char('0'));
}

std::vector<Posting> decodePostings(const nlohmann::json& record) {
  std::vector<Posting> postings;
  const nlohmann::json& gaps = listAt(record, "n");
  const nlohmann::json& gapWeights = listAt(record, "nw");
  std::int64_t code = 0;
  for (std::size_t i = 0; i < std::min(gaps.size(), gapWeights.size()); ++i) {
    const auto gap = nonNegative(gaps[i]);
    const auto weight = nonNegative(gapWeights[i]);
    if (!gap || !weight || *gap > std::numeric_limits<std::int64_t>::max() - code) break;
    code += *gap;
    postings.push_back({code, QString(), *weight});
  }
  const nlohmann::json& ids = listAt(record, "s");
  const nlohmann::json& idWeights = listAt(record, "sw");
  for (std::size_t i = 0; i < std::min(ids.size(), idWeights.size()); ++i) {
    const auto weight = nonNegative(idWeights[i]);
    if (!ids[i].is_string() || !weight) break;
    postings.push_back({-1, QString::fromStdString(ids[i].get<std::string>()), *weight});
  }
  return postings;
}

std::optional<int> postingYear(const Posting& posting) {
  if (posting.code >= 0) return 2000 + int(posting.code / kPaperCodeScale / 100);
  static const QRegularExpression newStyle(QStringLiteral("^(\\d{2})\\d{2}\\.\\d{4,5}(v\\d+)?$"));
  static const QRegularExpression oldStyle(QStringLiteral("^[a-z]+(?:-[a-z]+)*(?:\\.[A-Za-z-]+)?/(\\d{2})\\d{2}\\d{3}$"));
  if (const auto match = newStyle.match(posting.textId); match.hasMatch()) return 2000 + match.captured(1).toInt();
  if (const auto match = oldStyle.match(posting.textId); match.hasMatch()) {
    const int yy = match.captured(1).toInt();
    return yy >= 91 ? 1900 + yy : 2000 + yy;
  }
  return std::nullopt;
}

std::size_t postingCount(const std::vector<ScoredTerm>& terms) {
  std::size_t count = 0;
  for (const ScoredTerm& term : terms)
    for (const nlohmann::json& record : term.records)
      count += listAt(record, "n").size() + listAt(record, "s").size();
  return count;
}

std::vector<ArticleHit> scoreArticleHits(const std::vector<ScoredTerm>& terms, int primaryCount, int limit,
                                         std::optional<int> sinceYear) {
  // Numeric codes keep their value as key; text ids get negative keys, one per id for the search.
  QHash<QString, std::int64_t> textKeys;
  QHash<std::int64_t, qsizetype> slotOfKey;
  std::vector<PaperScore> papers;  // in the order first scored
  double totalWeight = 0.0;

  for (const ScoredTerm& term : terms) {
    totalWeight += term.termWeight;
    QHash<std::int64_t, std::int64_t> strength;
    QHash<std::int64_t, bool> marked;
    std::vector<std::int64_t> order;  // keys as first met for this term
    const auto slotFor = [&](std::int64_t key, const Posting& posting) {
      const auto found = slotOfKey.constFind(key);
      if (found != slotOfKey.constEnd()) return *found;
      const qsizetype slot = qsizetype(papers.size());
      papers.push_back({posting.code >= 0 ? *arxivIdOfCode(posting.code) : posting.textId});
      slotOfKey.insert(key, slot);
      return slot;
    };
    for (const nlohmann::json& record : term.records) {
      for (const Posting& posting : decodePostings(record)) {
        if (sinceYear) {
          const std::optional<int> year = postingYear(posting);
          if (!year || *year < *sinceYear) continue;
        }
        std::int64_t key = posting.code;
        if (key < 0) {
          const auto found = textKeys.constFind(posting.textId);
          key = found != textKeys.constEnd() ? *found : -1 - std::int64_t(textKeys.size());
          if (found == textKeys.constEnd()) textKeys.insert(posting.textId, key);
        }
        const std::int64_t low = posting.weightCode & 255;
        const std::int64_t high = posting.weightCode / 256;
        if (!strength.contains(key) && !marked.contains(key)) order.push_back(key);
        strength[key] = std::max(strength.value(key, 0), low);
        if (high > 0) {
          marked[key] = true;
          papers[slotFor(key, posting)].highValue = high;
        } else if (low > 0) {
          slotFor(key, posting);
        }
      }
    }
    for (const std::int64_t key : order) {
      const std::int64_t paperStrength = strength.value(key, 0);
      if (paperStrength > 0) {
        PaperScore& paper = papers[slotOfKey.value(key)];
        paper.score += term.termWeight * double(paperStrength);
        paper.matched += term.termWeight;
      }
      if (term.primary && marked.value(key, false)) ++papers[slotOfKey.value(key)].markedCount;
    }
  }

  const auto before = [primaryCount](const PaperScore& a, const PaperScore& b) {
    const bool fullA = a.markedCount == primaryCount;
    const bool fullB = b.markedCount == primaryCount;
    if (fullA != fullB) return fullA;
    if (fullA) {
      const std::int64_t gapA = a.highValue - primaryCount;
      const std::int64_t gapB = b.highValue - primaryCount;
      if (gapA != gapB) return gapA < gapB;
    }
    if (a.score != b.score) return a.score > b.score;
    return a.id < b.id;
  };
  std::vector<const PaperScore*> kept;
  if (limit <= 0) return {};
  for (const PaperScore& paper : papers) {
    if (int(kept.size()) == limit && !before(paper, *kept.back())) continue;
    const auto at = std::upper_bound(kept.begin(), kept.end(), &paper,
                                     [&](const PaperScore* x, const PaperScore* y) { return before(*x, *y); });
    kept.insert(at, &paper);
    if (int(kept.size()) > limit) kept.pop_back();
  }
  std::vector<ArticleHit> hits;
  hits.reserve(kept.size());
  for (const PaperScore* paper : kept) {
    const double share = totalWeight > 0.0 ? paper->matched / totalWeight : 0.0;
    hits.push_back({paper->id, std::round(share * 10000.0) / 10000.0});
  }
  return hits;
}

} // namespace corvane
