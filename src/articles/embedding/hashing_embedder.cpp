/*
 * Builds a vector from text by hashing alone, with no model and no state kept between calls. The
 * text is stripped and lower-cased, split into words, and each word is stemmed; the stem and its
 * 3-grams are then added into hashed slots and the sum is scaled to unit length. Hash, stemming
 * and weights together fix the slots and values, so changing one makes new vectors incomparable
 * with stored ones.
 */
#include "articles/embedding/hashing_embedder.h"

#include "articles/embedding/embedding_text.h"

#include <QStringList>

#include <cmath>

namespace corvane {

namespace {
constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
constexpr double kGramWeight = 0.35;

bool endsWithSuffix(const QString& word, qsizetype minLength, QLatin1String suffix) {
  return word.size() >= minLength && word.endsWith(suffix);
}

// Words are runs of letters and digits; a character outside the basic plane counts by its code
// point, so a surrogate pair is never split into two words.
QStringList wordsOf(const QString& text) {
  QStringList words;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text.at(i);
    char32_t codePoint = unit.unicode();
    qsizetype width = 1;
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1));
      width = 2;
    }
    if (QChar::isLetterOrNumber(codePoint)) {
      current.append(text.mid(i, width));
    } else if (!current.isEmpty()) {
      words << current;
      current.clear();
    }
    // Skips the low half of a surrogate pair that was just handled; for other characters this adds
    // nothing.
    i += width - 1;
  }
  if (!current.isEmpty()) words << current;
  return words;
}

// Each step adds in double precision and keeps the float32 result, as the stored index always did.
void addHashed(std::vector<float>& vector, const QString& text, double weight) {
  const uint32_t hash = hashForEmbedding(text);
  const double sign = (hash & 2u) ? -1.0 : 1.0;
  float& slot = vector[hash % HashingEmbedder::kDimension];
  slot = static_cast<float>(static_cast<double>(slot) + sign * weight);
}
} // namespace

// The steps run in turn on the already shortened stem, and each minimum length counts the suffix.
// "passes" loses "es", then "s", and ends as "pas", where "pass" also ends; "sing" is too short to
// lose "ing".
QString stemForHashing(const QString& word) {
  QString stem = word;
  if (endsWithSuffix(stem, 6, QLatin1String("ing"))) stem.chop(3);
  if (endsWithSuffix(stem, 5, QLatin1String("ed"))) stem.chop(2);
  if (endsWithSuffix(stem, 5, QLatin1String("es"))) stem.chop(2);
  if (endsWithSuffix(stem, 4, QLatin1String("s"))) stem.chop(1);
  return stem;
}

uint32_t hashForEmbedding(const QString& text) {
  uint32_t hash = kFnvOffset;
  for (const QChar unit : text) {
    hash ^= unit.unicode();
    hash *= kFnvPrime;
  }
  // Clearing the top bit affects the slot too, because 2^31 is not a multiple of 384. Without it,
  // hashes with that bit set would land elsewhere.
  return hash & 0x7fffffffu;
}

std::vector<float> HashingEmbedder::embed(const QString& text) {
  std::vector<float> vector(kDimension, 0.0f);
  const QString lowered = queryEmbeddingText(text).toLower();
  if (lowered.isEmpty()) return vector;
  for (const QString& word : wordsOf(lowered)) {
    const QString stem = stemForHashing(word);
    addHashed(vector, stem, 1.0);
    // The stem "run" has one 3-gram, itself, so its slot receives 1.0 and then 0.35. Stems under
    // three characters add no grams.
    for (qsizetype start = 0; start + 3 <= stem.size(); ++start) addHashed(vector, stem.mid(start, 3), kGramWeight);
  }
  double squares = 0.0;
  for (const float component : vector) squares += static_cast<double>(component) * component;
  // Text made only of punctuation has no words and leaves the vector at zero, which must not be
  // divided by its length.
  if (squares <= 0.0) return vector;
  const double scale = 1.0 / std::sqrt(squares);
  for (float& component : vector) component = static_cast<float>(component * scale);
  return vector;
}

} // namespace corvane
