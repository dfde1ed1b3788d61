#pragma once

#include <QString>

#include <cstdint>

namespace corvane {

// The routing hash of a term: the first four bytes of the SHA-256 of its UTF-8 bytes, big-endian.
std::uint32_t termHash(const QString& term);

// idf of a document frequency among `docs` papers.
double termIdf(double docs, double df);

} // namespace corvane
