// A received share file, checked as opening checks it: container, header, then (under the key
// the seeds were sealed with) the seal, the payload and the transfer's validation. Only the
// share errors may come out; the cost a header names must already be in range.
#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_file.h"
#include "sharing/share_header.h"
#include "sharing/transfer_validation.h"
#include "storage/store/crypto/crypto_errors.h"
#include "storage/store/crypto/sealed_blob.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const ShareContainer container = readShareContainer(bytes);
    const ShareHeader header = readShareHeader(container.header);
    const KdfCost cost = header.kdfParams;
    if (cost.memoryKiB < kShareMinMemoryKiB || cost.memoryKiB > kShareMaxMemoryKiB || cost.iterations < 1 ||
        cost.iterations > kShareMaxIterations || cost.parallelism < 1 || cost.parallelism > kShareMaxParallelism)
      std::abort();
    // The seeds are sealed under 32 zero bytes instead of a derived key, which would make every
    // input cost a derivation.
    const QByteArray payload = openSealed(QByteArray(32, '\0'), container.sealed, container.associatedData);
    (void)validateShareTransfer(upgradeTransferRows(decodeSharePayload(payload)));
  } catch (const AuthenticationError&) {
    // ShareWrongCredentials when a user opens it.
  } catch (...) {
    if (!isShareError(std::current_exception())) throw;
  }
  return 0;
}
