#pragma once

#include "storage/store/crypto/passphrase_key.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// The Argon2id cost a header may name. A damaged header could otherwise make the receiver spend
// gigabytes or hours before the password is even checked: a value below the range (0 when
// missing) is damage, one above it a cost this build will not pay.
inline constexpr quint64 kShareMinMemoryKiB = 8'192;
inline constexpr quint64 kShareMaxMemoryKiB = 1'048'576;
inline constexpr quint64 kShareMaxIterations = 10;
inline constexpr quint64 kShareMaxParallelism = 16;

using ShareKdfParams = KdfCost;

// What the JSON header of a share file says about its sealing.
struct ShareHeader {
  QString kdf = QStringLiteral("argon2id");
  QString cipher = QStringLiteral("aes-256-gcm");
  QString compression = QStringLiteral("gzip");
  QByteArray salt;
  ShareKdfParams kdfParams;
  bool usesKeyFile = false;
  QString scopeKind = QStringLiteral("map");
  QDateTime createdAt;

  // The header as written, keys in their fixed order, compact.
  nlohmann::ordered_json toJson() const;
  // Reads a received header (an object), refusing unknown algorithms, a missing or unreadable
  // salt, values of the wrong type and costs outside the accepted range, in that order.
  static ShareHeader fromJson(const nlohmann::json& header);
};

// readShareHeader is the reading step of opening a file.
inline ShareHeader readShareHeader(const nlohmann::json& header) { return ShareHeader::fromJson(header); }

} // namespace corvane
