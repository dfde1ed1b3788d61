// The settings file as the legacy plain "settings.json" or a decrypted "settings.enc" holds it:
// parsed as the migration reads it, then written back as the settings store writes it.
#include "app/log/app_error.h"
#include "storage/store/session/settings_codec.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const corvane::SettingsMap map = corvane::parseSettingsObject(text);
    const QByteArray written = QByteArray::fromStdString(map.dump());
    if (corvane::parseSettingsObject(written) != map) std::abort();
  } catch (const corvane::AppError&) {
    // A FormatException is what the migration logs and keeps the file for.
  }
  return 0;
}
