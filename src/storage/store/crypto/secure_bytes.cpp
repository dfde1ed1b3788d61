#include "storage/store/crypto/secure_bytes.h"

#include "app/log/errors.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace corvane {

void zeroBytes(QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  // data() detaches first, so only this copy is cleansed and never a buffer shared with another.
  OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

QByteArray fillRandomKey(int count) {
  QByteArray out(count, '\0');
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
    throw StateError(QStringLiteral("the secure random source failed"));
  return out;
}

} // namespace corvane
