// A decrypted manifest as opening reads it (depth-checked parse, the reader's refusals), then
// upgraded and validated as the import does. Only the share errors may come out.
#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_transfer.h"
#include "sharing/transfer_validation.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    nlohmann::ordered_json manifest = parseShareManifest(text, QStringLiteral("payload could not be read: "));
    if (!manifest.is_object()) return 0;
    (void)validateShareTransfer(upgradeTransferRows(ShareTransfer::fromJson(manifest)));
  } catch (...) {
    if (!isShareError(std::current_exception())) throw;
  }
  return 0;
}
