#pragma once

#include "sharing/share_header.h"
#include "sharing/share_transfer.h"
#include "storage/store/crypto/passphrase_key.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// A password and the bytes of an optional key file; only the key file's digest reaches the key.
struct ShareCredentials {
  QString password;
  std::optional<QByteArray> keyFile;
};

// The key derivation of sealing and opening; tests pass one that records the cost it is asked
// for. Returns 32 key bytes that the caller zero-fills.
using ShareKeyDerivation =
    std::function<QCoro::Task<QByteArray>(QString password, std::optional<QByteArray> keyFile, QByteArray salt, KdfCost cost)>;

// The cost every seal writes.
inline constexpr KdfCost kShareSealCost{32768, 3, 4};

// The complete share file of `transfer`, with a fresh salt and nonce. Refuses first, with the
// receiver's own ShareTooLarge text, a transfer no receiver could open (its limits, a manifest
// over 64 MiB, a file over 32 MiB). Writing, compressing and sealing run on a worker.
QCoro::Task<QByteArray> sealShareFile(ShareTransfer transfer, ShareCredentials credentials,
                                      ShareKeyDerivation derive = &derivePassphraseKey);

// The transfer in a share file's bytes, decoded but neither upgraded nor validated. Throws the
// share errors; every step but the awaiting runs on a worker.
QCoro::Task<ShareTransfer> openShareFile(QByteArray bytes, ShareCredentials credentials,
                                         ShareKeyDerivation derive = &derivePassphraseKey);

// The file of an already compressed payload under `key`: prefix with the header, then the seal
// with the prefix as associated data. For sealing and for building test files.
QByteArray sealSharePayload(const ShareHeader& header, const QByteArray& gzipPayload, const QByteArray& key);

// The transfer in an opened payload: inflate, parse (depth-checked) and read the manifest.
ShareTransfer decodeSharePayload(const QByteArray& gzipPayload);

} // namespace corvane
