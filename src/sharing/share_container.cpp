/*
 * Loads a share file under a size limit and splits its bytes into header, associated data and
 * sealed part, without decrypting anything. Every length is checked before the bytes it covers are
 * used. Both JSON readers go through parseWithin, which gives depth and syntax failures the same
 * error type.
 */
#include "sharing/share_container.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "app/log/ordered_json_reader.h"
#include "sharing/share_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace corvane {

namespace {

const QString kTooLargeFile = QStringLiteral("file is larger than 32 MB");

// The parsers reject ill-formed UTF-8 inside strings and any non-ASCII byte outside them, so a
// successful parse is also the strict UTF-8 check.
template <typename Parse>
auto parseWithin(const QByteArray& text, const QString& prefix, Parse parse) {
  const std::string_view view(text.constData(), size_t(text.size()));
  // The depth check sits inside the try as well, so its failure gets the same prefix as a
  // parser's. Exceptions of other types pass through unchanged.
  try {
    requireJsonDepth(view, QStringLiteral("the JSON"), kShareMaxJsonDepth);
    return parse(view);
  } catch (const FormatException& error) {
    throw ShareMalformedFile(prefix + error.message());
  } catch (const nlohmann::json::exception& error) {
    throw ShareMalformedFile(prefix + QString::fromUtf8(error.what()));
  }
}

} // namespace

nlohmann::json parseShareJson(const QByteArray& text, const QString& prefix) {
  return parseWithin(text, prefix, [](std::string_view view) { return nlohmann::json::parse(view); });
}

nlohmann::ordered_json parseShareManifest(const QByteArray& text, const QString& prefix) {
  return parseWithin(text, prefix, parseOrderedJson);
}

ShareContainer readShareContainer(const QByteArray& bytes) {
  if (bytes.size() > kShareMaxFileBytes) throw ShareTooLarge(kTooLargeFile);
  // Has to precede the next checks, which read bytes 0 to 12 without testing the size again.
  if (bytes.size() < kSharePrefixBytes) throw ShareNotAShareFile();
  if (std::memcmp(bytes.constData(), kShareMagic, sizeof kShareMagic) != 0) throw ShareNotAShareFile();
  // The magic fills bytes 0 to 7, the version is byte 8 and the length bytes 9 to 12. The cast
  // keeps a byte of 0xFF at 255 where a signed char would give -1.
  const auto version = quint8(bytes[8]);
  if (version > kShareContainerVersion)
    throw ShareUnsupportedFile(
        QStringLiteral("this file was made by a newer version of the app (container %1)").arg(version));
  const quint32 headerLength = qFromBigEndian<quint32>(bytes.constData() + 9);
  // Compared while still unsigned, so even a length near 4 billion is refused before it enters the
  // offset sum; 4096 itself passes.
  if (headerLength > quint32(kShareMaxHeaderBytes)) throw ShareMalformedFile(QStringLiteral("header length is implausible"));
  const qsizetype sealedAt = kSharePrefixBytes + qsizetype(headerLength);
  // Room for the 12-byte nonce and the 16-byte tag: with a 100-byte header the sealed part starts
  // at 113, and the file needs at least 141 bytes.
  if (bytes.size() < sealedAt + 12 + 16) throw ShareMalformedFile(QStringLiteral("the file is cut short"));
  nlohmann::json header =
      parseShareJson(bytes.sliced(kSharePrefixBytes, headerLength), QStringLiteral("the header could not be read: "));
  if (!header.is_object()) throw ShareMalformedFile(QStringLiteral("the header is not an object"));
  // The associated data is cut from the bytes as received, not written anew from the parsed
  // header, since the tag covers those exact bytes.
  return {bytes.sliced(sealedAt), std::move(header), bytes.first(sealedAt)};
}

QByteArray readShareFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw FileSystemException(QFileInfo::exists(path) ? ErrorKind::PathAccess : ErrorKind::PathNotFound,
                              QStringLiteral("the share file could not be opened"));
  // The size of the open file first, and never more than one byte past the limit read, so a
  // file that grows meanwhile is refused all the same.
  if (file.size() > kShareMaxFileBytes) throw ShareTooLarge(kTooLargeFile);
  QByteArray bytes = file.read(kShareMaxFileBytes + 1);
  // A failed read returns a short or empty array, which alone looks like a small file, so the
  // error state has to be asked for.
  if (file.error() != QFileDevice::NoError)
    throw FileSystemException(ErrorKind::FileSystem, QStringLiteral("the share file could not be read"));
  if (bytes.size() > kShareMaxFileBytes) throw ShareTooLarge(kTooLargeFile);
  return bytes;
}

} // namespace corvane
