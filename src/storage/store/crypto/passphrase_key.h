#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane {

struct KdfCost {
  quint32 memoryKiB = 32768;
  quint32 iterations = 3;
  quint32 parallelism = 4;
};

// The one Argon2id derivation of the application (database master key and share files): the
// UTF-8 password, followed by the SHA-256 digest of the key file when one is given, hashed with
// the salt and cost into 32 key bytes. Runs on a worker; the joined input is zero-filled there.
// A cost the library refuses (a damaged header's memory of 0) throws ArgumentError. The caller
// zero-fills the key when done with it.
QCoro::Task<QByteArray> derivePassphraseKey(QString password, std::optional<QByteArray> keyFile, QByteArray salt,
                                            KdfCost cost);

// The same derivation on the calling thread, for the worker and for benchmarks.
QByteArray derivePassphraseKeyNow(const QString& password, const std::optional<QByteArray>& keyFile,
                                  const QByteArray& salt, KdfCost cost);

} // namespace corvane
