/*
 * Hashes terms for routing and weighs them by how rare they are, with no shared state.
 */
#include "articles/corpus/search_terms.h"

#include <QCryptographicHash>

#include <cmath>

namespace corvane {

std::uint32_t termHash(const QString& term) {
  const QByteArray digest = QCryptographicHash::hash(term.toUtf8(), QCryptographicHash::Sha256);
  const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(digest[i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The added 1.0 keeps the result positive even when df equals docs: 10 and 10 give about 0.047.
double termIdf(double docs, double df) { return std::log((docs - df + 0.5) / (df + 0.5) + 1.0); }

} // namespace corvane
