// The key header beside the database, which anyone with the folder can rewrite: parsed as the
// unlock reads it, then written back as a passphrase change writes it.
#include "app/log/app_error.h"
#include "storage/store/session/crypto_header.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const corvane::CryptoHeader header = corvane::parseCryptoHeader(text);
    (void)corvane::parseCryptoHeader(corvane::cryptoHeaderJson(header));
  } catch (const corvane::AppError&) {
    // A FormatException: the unlock screen reports the damaged header.
  }
  return 0;
}
