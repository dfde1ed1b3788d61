/*
 * Builds paper records and summaries from the corpus's JSON and works out which shard an id
 * belongs to. Reading is lenient: a member that is missing or of the wrong kind becomes an empty,
 * zero or absent value instead of an error. The functions keep no state besides their compiled
 * patterns, so they can be called in any order.
 */
#include "articles/corpus/paper_record.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace corvane {

namespace {

std::optional<QString> textMember(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return std::nullopt;
  return QString::fromStdString(member->get<std::string>());
}

// Fractions are cut toward zero, so 3.7 reads as 3; a missing or non-numeric member reads as 0.
qint64 wholeNumber(const nlohmann::json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_number()) return 0;
  // The test below is written as a negated range so that NaN, which fails every comparison, is
  // refused too.
  const double value = member->get<double>();
  // Outside 64 bits a count means nothing; keep the conversion defined.
  if (!(value > -9.2e18 && value < 9.2e18)) return 0;
  return qint64(value);
}

} // namespace

std::optional<NoveltyInfo> parseNovelty(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  NoveltyInfo info;
  if (const auto claims = value.find("new_claims"); claims != value.end() && claims->is_array()) {
    for (const nlohmann::json& claim : *claims) {
      const std::optional<QString> text = textMember(claim, "claim");
      // A claim without text is dropped, while one without a sentence is kept with an empty
      // sentence.
      if (!text) continue;
      info.claims.append({*text, textMember(claim, "sentence").value_or(QString())});
    }
  }
  // The count comes from its own member, not from the list above, so the two may differ.
  info.claimCount = wholeNumber(value, "claims");
  info.priorPaperCount = wholeNumber(value, "prior_papers");
  if (const auto score = value.find("novelty"); score != value.end() && score->is_number()) info.score = score->get<double>();
  return info;
}

PaperRecord paperRecordFrom(const nlohmann::json& meta, const nlohmann::json& text) {
  PaperRecord record;
  record.id = textMember(meta, "id").value_or(QString());
  record.title = textMember(meta, "title").value_or(QString());
  if (const auto categories = meta.find("categories"); categories != meta.end() && categories->is_array())
    for (const nlohmann::json& category : *categories)
      if (category.is_string()) record.categories << QString::fromStdString(category.get<std::string>());
  // Unlike id and title, these stay absent when missing, so callers can tell "none" from an empty
  // text.
  record.created = textMember(meta, "created");
  record.authors = textMember(text, "authors");
  record.abstract = textMember(text, "abstract");
  if (text.is_object())
    if (const auto novelty = text.find("novelty"); novelty != text.end()) record.novelty = parseNovelty(*novelty);
  return record;
}

PaperSummary paperSummary(const PaperRecord& record, std::optional<QString> topicLabel, nlohmann::json extra) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  constexpr qsizetype kMaxCodePoints = 2000;
  QString abstract = record.abstract.value_or(QString()).replace(whiteSpace, QStringLiteral(" ")).trimmed();
  // Counting and cutting by code points keeps a surrogate pair whole, which a cut by QChar could
  // split.
  const QList<uint> codePoints = abstract.toUcs4();
  if (codePoints.size() > kMaxCodePoints) {
    // Spaces left at the cut are removed before the "…" is added, so the result holds at most
    // 2,001 code points.
    QString cut = QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), kMaxCodePoints);
    while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
    abstract = cut + QStringLiteral("…");
  }
  PaperSummary summary{record.id, record.title, std::nullopt, record.categories, std::move(topicLabel), abstract, std::move(extra)};
  // A date such as "2024-09-18" gives "2024"; one shorter than four characters gives no year.
  if (record.created && QStringView(*record.created).toUcs4().size() >= 4) summary.year = record.created->left(4);
  return summary;
}

// Each shard spans 500 sequence numbers: 2409.12345 has 12345 / 500 = 24 and gives "2409/024". The
// key must match the layout of the stored shards, so a change to the divisor or the padding makes
// lookups miss.
QString paperShardKey(const QString& arxivId) {
  static const QRegularExpression newStyle(QStringLiteral("^(\\d{2})(\\d{2})\\.(\\d{4,5})$"));
  // The subject class is matched but not captured: math.GT/0309136 gives "old/math/0309/000".
  static const QRegularExpression oldStyle(QStringLiteral("^([a-z]+(?:-[a-z]+)*)(?:\\.[A-Za-z-]+)?/(\\d{2})(\\d{2})(\\d{3})$"));
  if (const QRegularExpressionMatch match = newStyle.match(arxivId); match.hasMatch()) {
    const int month = (match.captured(1) + match.captured(2)).toInt();
    const QString sequence = match.captured(3);
    // Sequences have five digits from 1501 on and four before. 1412.1234 gives "1412/002", while
    // 1412.12345 falls through to "other". The month is padded again because 0704 becomes the
    // number 704.
    if ((month >= 1501) == (sequence.size() == 5))
      return QStringLiteral("%1/%2").arg(month, 4, 10, QChar('0')).arg(sequence.toInt() / 500, 3, 10, QChar('0'));
  }
  if (const QRegularExpressionMatch match = oldStyle.match(arxivId); match.hasMatch())
    return QStringLiteral("old/%1/%2%3/%4")
        .arg(match.captured(1), match.captured(2), match.captured(3))
        .arg(match.captured(4).toInt() / 500, 3, 10, QChar('0'));
  // Every other id, including one with a version suffix such as 2409.12345v2, is spread by hash
  // over at most 256 keys.
  return QStringLiteral("other/") +
         QString::fromLatin1(QCryptographicHash::hash(arxivId.toUtf8(), QCryptographicHash::Sha256).toHex().left(2));
}

QString shardGroup(const QString& shardKey) { return shardKey.section(u'/', 0, 0); }

// Keeps the order of first appearance; results without categories add nothing.
QStringList primaryCategories(const QList<QStringList>& resultCategories) {
  QStringList primaries;
  QSet<QString> seen;
  for (const QStringList& categories : resultCategories)
    if (!categories.isEmpty() && !seen.contains(categories.first())) {
      seen.insert(categories.first());
      primaries << categories.first();
    }
  return primaries;
}

} // namespace corvane
