#pragma once

#include "storage/store/crypto/passphrase_key.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// How the master key of a data directory is derived, and the token that proves a derived key
// right without touching the database. Stored as "crypto_header.json".
struct CryptoHeader {
  QByteArray salt;
  KdfCost cost;
  QByteArray verifyNonce;
  // Token cipher text followed by its 16-byte tag.
  QByteArray verifyCipher;
  bool usesKeyFile = false;
};

// The JSON text: two-space indent, members "version", "kdf", "salt", "memoryKiB", "iterations",
// "parallelism", "verifyNonce", "verifyCipher", "usesKeyFile" in that order, bytes as base64.
QByteArray cryptoHeaderJson(const CryptoHeader& header);
// Parses the JSON text; FormatException when a required member is missing or of the wrong kind.
CryptoHeader parseCryptoHeader(const QByteArray& json);

// None when the file is absent; an unreadable file is logged and gives none.
std::optional<CryptoHeader> readCryptoHeader(const QString& path);
// Replaces the file as a whole (a crash leaves the old or the new header, never half of one);
// FileSystemException when it cannot.
void writeCryptoHeader(const QString& path, const CryptoHeader& header);
// usesKeyFile of a readable header, else false.
bool headerUsesKeyFile(const QString& path);

} // namespace corvane
