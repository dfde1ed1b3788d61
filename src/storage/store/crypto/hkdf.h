#pragma once

#include <QByteArray>

namespace corvane {

// HKDF with HMAC-SHA-256 (RFC 5869), empty salt, the given info text and `length` output bytes.
QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& info, int length);

} // namespace corvane
