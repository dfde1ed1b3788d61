/*
 * Turns a password, an optional key file, a salt and a cost into a key by running the blocking
 * Argon2id function inside a job that the coroutine hands to a worker and awaits.
 */
#include "storage/store/crypto/passphrase_key.h"

#include "app/log/errors.h"
#include "storage/store/crypto/secure_bytes.h"

#include "storage/store/run_on_worker.h"

#include <QCryptographicHash>

#include <argon2.h>

namespace corvane {

QByteArray derivePassphraseKeyNow(const QString& password, const std::optional<QByteArray>& keyFile,
                                  const QByteArray& salt, KdfCost cost) {
  ScopedSecret input(password.toUtf8());
  // The digest adds 32 bytes whatever the key file's size, so an 8-byte password gives a 40-byte
  // input. A key file that is present but empty still adds its digest, which leads to another key
  // than no key file.
  if (keyFile) input.bytes() += QCryptographicHash::hash(*keyFile, QCryptographicHash::Sha256);
  QByteArray key(32, '\0');
  const int status = argon2id_hash_raw(cost.iterations, cost.memoryKiB, cost.parallelism, input.bytes().constData(),
                                       size_t(input.bytes().size()), salt.constData(), size_t(salt.size()), key.data(),
                                       size_t(key.size()));
  if (status != ARGON2_OK) {
    // The buffer is cleared before the throw in case the library had already written to it.
    zeroBytes(key);
    throw ArgumentError(QStringLiteral("Argon2id refused its parameters: ") + QString::fromLatin1(argon2_error_message(status)));
  }
  return key;
}

QCoro::Task<QByteArray> derivePassphraseKey(QString password, std::optional<QByteArray> keyFile, QByteArray salt,
                                            KdfCost cost) {
  // The worker gets its own copies; the password text itself cannot be cleansed (QString), but
  // the byte form that reaches Argon2id is.
  auto work = [password = std::move(password), keyFile = std::move(keyFile), salt = std::move(salt), cost]() mutable {
    QByteArray derived = derivePassphraseKeyNow(password, keyFile, salt, cost);
    if (keyFile) zeroBytes(*keyFile);
    return derived;
  };
  QCoro::Task<QByteArray> derivation = runOnWorker(std::move(work));
  co_return co_await derivation;
}

} // namespace corvane
