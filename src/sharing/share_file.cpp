/*
 * Turns a transfer into the bytes of a share file and back, as coroutines that pass the heavy
 * steps to workers and derive the key in between. Sealing checks limits, writes and compresses the
 * manifest, derives the key and encrypts; opening reads the header first, because it holds the
 * salt and cost the key needs, then decrypts, inflates and parses. Coroutine and worker share one
 * key buffer.
 */
#include "sharing/share_file.h"

#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_payload.h"
#include "sharing/transfer_limits.h"
#include "storage/store/crypto/crypto_errors.h"
#include "storage/store/crypto/sealed_blob.h"
#include "storage/store/crypto/secure_bytes.h"
#include "storage/store/run_on_worker.h"

#include <QDateTime>
#include <QtEndian>

#include <memory>

namespace corvane {

namespace {

constexpr int kSaltBytes = 16;

// Key bytes shared between the coroutine and a worker without a second copy of the buffer, so
// the one zero-fill reaches every holder.
using SharedKey = std::shared_ptr<ScopedSecret>;

// Gives 13 fixed bytes followed by the header JSON, so a 200-byte header makes a prefix of 213.
// The size limit is the one readShareContainer applies, so no file is written that it would refuse
// for its header.
QByteArray prefixOf(const ShareHeader& header) {
  const QByteArray headerBytes = QByteArray::fromStdString(header.toJson().dump());
  if (headerBytes.size() > kShareMaxHeaderBytes) throw ShareMalformedFile(QStringLiteral("header too large"));
  QByteArray prefix(kShareMagic, sizeof kShareMagic);
  prefix.append(char(kShareContainerVersion));
  char length[4];
  qToBigEndian<quint32>(quint32(headerBytes.size()), length);
  prefix.append(length, 4);
  return prefix + headerBytes;
}

// The compressed manifest, refused when the receiver would refuse it.
QByteArray compressedManifest(const ShareTransfer& transfer) {
  checkTransferLimits(transfer);
  const std::string manifest = transfer.toJsonText();
  // Measured before compression, because the limit applies to the size after inflating, however
  // well the text compresses.
  if (qsizetype(manifest.size()) > kShareMaxPayloadBytes) throw ShareTooLarge(QStringLiteral("payload inflates past 64 MB"));
  // fromRawData does not copy, so manifest has to stay alive until the compression returns.
  return deflateSharePayload(QByteArray::fromRawData(manifest.data(), qsizetype(manifest.size())));
}

struct OpenedHeader {
  ShareContainer container;
  ShareHeader header;
};

} // namespace

QByteArray sealSharePayload(const ShareHeader& header, const QByteArray& gzipPayload, const QByteArray& key) {
  // The same bytes open the file and serve as associated data; building them twice would risk a
  // difference that makes the tag fail.
  const QByteArray prefix = prefixOf(header);
  return prefix + sealWithNonce(key, fillRandomKey(kSealNonceBytes), gzipPayload, prefix);
}

ShareTransfer decodeSharePayload(const QByteArray& gzipPayload) {
  nlohmann::ordered_json manifest = parseShareManifest(inflateSharePayload(gzipPayload), QStringLiteral("payload could not be read: "));
  if (!manifest.is_object()) throw ShareMalformedFile(QStringLiteral("payload is not an object"));
  return ShareTransfer::fromJson(manifest);
}

QCoro::Task<QByteArray> sealShareFile(ShareTransfer transfer, ShareCredentials credentials, ShareKeyDerivation derive) {
  ShareHeader header;
  header.salt = fillRandomKey(kSaltBytes);
  header.kdfParams = kShareSealCost;
  header.usesKeyFile = credentials.keyFile.has_value();
  header.scopeKind = transfer.scope.whole ? QStringLiteral("map") : QStringLiteral("subtree");
  header.createdAt = QDateTime::currentDateTimeUtc();
  // The header is complete here and does not change later, so this length equals that of the
  // prefix sealSharePayload builds. An oversized header also fails here, before any work is handed
  // out.
  const qsizetype prefixBytes = prefixOf(header).size();

  // Moves the transfer away, so whatever the header needs from it has to be read above.
  auto compress = [transfer = std::move(transfer)] { return compressedManifest(transfer); };
  QCoro::Task<QByteArray> compressing = runOnWorker(std::move(compress));
  QByteArray payload = co_await compressing;
  // The cipher text is as long as the payload: check the file limit before paying for the key.
  if (prefixBytes + kSealNonceBytes + payload.size() + kSealTagBytes > kShareMaxFileBytes)
    throw ShareTooLarge(QStringLiteral("file is larger than 32 MB"));

  QCoro::Task<QByteArray> deriving = derive(credentials.password, credentials.keyFile, header.salt, kShareSealCost);
  const SharedKey key = std::make_shared<ScopedSecret>(co_await deriving);
  auto sealing = [key, header, payload = std::move(payload)] { return sealSharePayload(header, payload, key->bytes()); };
  QCoro::Task<QByteArray> sealed = runOnWorker(std::move(sealing));
  co_return co_await sealed;
}

QCoro::Task<ShareTransfer> openShareFile(QByteArray bytes, ShareCredentials credentials, ShareKeyDerivation derive) {
  // The worker owns the bytes, and header errors surface here, before a costly key derivation
  // starts.
  auto read = [bytes = std::move(bytes)] {
    ShareContainer container = readShareContainer(bytes);
    ShareHeader header = readShareHeader(container.header);
    return OpenedHeader{std::move(container), std::move(header)};
  };
  QCoro::Task<OpenedHeader> reading = runOnWorker(std::move(read));
  OpenedHeader opened = co_await reading;

  // Uses the salt and cost from the file, not kShareSealCost, so a file sealed at another accepted
  // cost still opens.
  QCoro::Task<QByteArray> deriving =
      derive(credentials.password, credentials.keyFile, opened.header.salt, opened.header.kdfParams);
  const SharedKey key = std::make_shared<ScopedSecret>(co_await deriving);
  // The container is moved out only now, after the derivation; the header was copied into its own
  // member and is unaffected.
  auto decode = [key, container = std::move(opened.container)] {
    QByteArray payload;
    try {
      // Only a tag that does not verify is reported as wrong credentials; other failures keep
      // their own type.
      payload = openSealed(key->bytes(), container.sealed, container.associatedData);
    } catch (const AuthenticationError&) {
      throw ShareWrongCredentials();
    }
    // The key is not needed past this point, so it is overwritten before the inflating and parsing
    // instead of staying in memory through them.
    zeroBytes(key->bytes());
    return decodeSharePayload(payload);
  };
  QCoro::Task<ShareTransfer> decoding = runOnWorker(std::move(decode));
  co_return co_await decoding;
}

} // namespace corvane
