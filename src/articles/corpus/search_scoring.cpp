#include "articles/corpus/search_scoring.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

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

// Calls `visit(code, textId, weightCode)` for each posting of a record in place: numeric codes
// first (gaps summed, textId null), then text ids (code -1). A pair is read as far as both of
// its lists reach; a negative or non-integer value, or a sum that would overflow, ends that pair.
template <typename Visit>
void forEachPosting(const nlohmann::json& record, Visit&& visit) {
  const nlohmann::json& gaps = listAt(record, "n");
  const nlohmann::json& gapWeights = listAt(record, "nw");
  std::int64_t code = 0;
  for (std::size_t i = 0; i < std::min(gaps.size(), gapWeights.size()); ++i) {
    const auto gap = nonNegative(gaps[i]);
    const auto weight = nonNegative(gapWeights[i]);
    if (!gap || !weight || *gap > std::numeric_limits<std::int64_t>::max() - code) break;
    code += *gap;
    visit(code, static_cast<const std::string*>(nullptr), *weight);
  }
  const nlohmann::json& ids = listAt(record, "s");
  const nlohmann::json& idWeights = listAt(record, "sw");
  for (std::size_t i = 0; i < std::min(ids.size(), idWeights.size()); ++i) {
    const auto weight = nonNegative(idWeights[i]);
    if (!ids[i].is_string() || !weight) break;
    visit(std::int64_t(-1), &ids[i].get_ref<const std::string&>(), *weight);
  }
}

int yearOfCode(std::int64_t code) { return 2000 + int(code / kPaperCodeScale / 100); }

std::optional<int> yearOfTextId(const QString& id) {
  static const QRegularExpression newStyle(QStringLiteral("^(\\d{2})\\d{2}\\.\\d{4,5}(v\\d+)?$"));
  static const QRegularExpression oldStyle(QStringLiteral("^[a-z]+(?:-[a-z]+)*(?:\\.[A-Za-z-]+)?/(\\d{2})\\d{2}\\d{3}$"));
  if (const auto match = newStyle.match(id); match.hasMatch()) return 2000 + match.captured(1).toInt();
  if (const auto match = oldStyle.match(id); match.hasMatch()) {
    const int yy = match.captured(1).toInt();
    return yy >= 91 ? 1900 + yy : 2000 + yy;
  }
  return std::nullopt;
}

// Whether a code's id sorts as the code does: a four-digit month and a sequence that fills no
// more than its digits. Such papers compare by code, without writing out their ids.
bool sortsByCode(std::int64_t code) {
  if (code < 0) return false;
  const std::int64_t month = code / kPaperCodeScale;
  return month <= 9999 && code % kPaperCodeScale < (month <= kFourDigitSequenceUntil ? 10000 : 100000);
}

struct PaperScore {
  std::int64_t code = -1;  // -1 for a text id
  QString textId;
  double score = 0.0;
  double matched = 0.0;
  int markedCount = 0;
  std::int64_t highValue = 0;
  // What the term being scored found for the paper.
  std::size_t term = std::size_t(-1);
  std::int64_t termStrength = 0;
  bool termMarked = false;

  QString id() const { return code >= 0 ? *arxivIdOfCode(code) : textId; }
};

bool idBefore(const PaperScore& a, const PaperScore& b) {
  if (sortsByCode(a.code) && sortsByCode(b.code)) return a.code < b.code;
  return a.id() < b.id();
}

// A text id's paper: whether its year passes the filter, and its slot once it has one.
struct TextPaper {
  bool kept = true;
  std::size_t slot = std::size_t(-1);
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
  forEachPosting(record, [&](std::int64_t code, const std::string* textId, std::int64_t weight) {
    postings.push_back({code, textId ? QString::fromStdString(*textId) : QString(), weight});
  });
  return postings;
}

std::optional<int> postingYear(const Posting& posting) {
  if (posting.code >= 0) return yearOfCode(posting.code);
  return yearOfTextId(posting.textId);
}

PostingRecord::PostingRecord(nlohmann::json record) : record_(std::make_shared<const nlohmann::json>(std::move(record))) {}

PostingRecord::PostingRecord(std::shared_ptr<const nlohmann::json> file, const nlohmann::json& record)
    : record_(std::move(file), &record) {}

std::size_t postingCount(const std::vector<ScoredTerm>& terms) {
  std::size_t count = 0;
  for (const ScoredTerm& term : terms)
    for (const PostingRecord& record : term.records)
      count += listAt(*record, "n").size() + listAt(*record, "s").size();
  return count;
}

std::vector<ArticleHit> scoreArticleHits(const std::vector<ScoredTerm>& terms, int primaryCount, int limit,
                                         std::optional<int> sinceYear) {
  // Papers are found by code, or by text id as it lies in the record; each gets its slot when a
  // posting first scores it, and an id is written out only for the hits kept.
  std::unordered_map<std::int64_t, std::size_t> slotOfCode;
  std::unordered_map<std::string_view, TextPaper> textPapers;
  std::vector<PaperScore> papers;  // in the order first scored
  std::vector<std::size_t> touched;  // the slots the current term found
  double totalWeight = 0.0;
  slotOfCode.reserve(postingCount(terms));

  for (std::size_t termIndex = 0; termIndex < terms.size(); ++termIndex) {
    const ScoredTerm& term = terms[termIndex];
    totalWeight += term.termWeight;
    touched.clear();
    const auto visit = [&](std::int64_t code, const std::string* textId, std::int64_t weightCode) {
      const std::int64_t low = weightCode & 255;
      const std::int64_t high = weightCode / 256;
      std::size_t* slot = nullptr;
      if (!textId) {
        if (sinceYear && yearOfCode(code) < *sinceYear) return;
        const auto found = slotOfCode.find(code);
        if (found != slotOfCode.end()) {
          slot = &found->second;
        } else if (low > 0 || high > 0) {
          slot = &slotOfCode.emplace(code, papers.size()).first->second;
          papers.push_back({code});
        }
      } else {
        auto [found, isNew] = textPapers.try_emplace(std::string_view(*textId));
        TextPaper& paper = found->second;
        if (isNew && sinceYear) {
          const std::optional<int> year = yearOfTextId(QString::fromStdString(*textId));
          paper.kept = year && *year >= *sinceYear;
        }
        if (!paper.kept) return;
        if (paper.slot == std::size_t(-1) && (low > 0 || high > 0)) {
          paper.slot = papers.size();
          papers.push_back({-1, QString::fromStdString(*textId)});
        }
        if (paper.slot != std::size_t(-1)) slot = &paper.slot;
      }
      // A posting scoring nothing, of a paper nothing scored yet, changes nothing.
      if (!slot) return;
      PaperScore& paper = papers[*slot];
      if (paper.term != termIndex) {
        paper.term = termIndex;
        paper.termStrength = 0;
        paper.termMarked = false;
        touched.push_back(*slot);
      }
      paper.termStrength = std::max(paper.termStrength, low);
      if (high > 0) {
        paper.termMarked = true;
        paper.highValue = high;
      }
    };
    for (const PostingRecord& record : term.records) forEachPosting(*record, visit);
    for (const std::size_t slot : touched) {
      PaperScore& paper = papers[slot];
      if (paper.termStrength > 0) {
        paper.score += term.termWeight * double(paper.termStrength);
        paper.matched += term.termWeight;
      }
      if (term.primary && paper.termMarked) ++paper.markedCount;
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
    return idBefore(a, b);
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
    hits.push_back({paper->id(), std::round(share * 10000.0) / 10000.0});
  }
  return hits;
}

} // namespace corvane
