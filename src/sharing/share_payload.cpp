/*
 * Packs bytes as one gzip stream and unpacks them again through zlib. Packing is a single call
 * into a buffer sized for the worst case; unpacking runs in chunks, because the true output size
 * is known only once the stream ends. On both paths a guard frees zlib's state however the
 * function is left, including by an exception.
 */
#include "sharing/share_payload.h"

#include "app/log/errors.h"
#include "sharing/share_errors.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace corvane {

namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 15-bit window, gzip header and trailer
constexpr int kLevel = 6;
constexpr int kMemoryLevel = 8;
constexpr qsizetype kChunkBytes = 256 * 1024;

[[noreturn]] void damaged(const QString& reason) {
  throw ShareMalformedFile(QStringLiteral("payload could not be decompressed: ") + reason);
}

QString zlibReason(const z_stream& stream, int status) {
  if (stream.msg) return QString::fromLatin1(stream.msg);
  return QString::fromLatin1(zError(status));
}

} // namespace

QByteArray deflateSharePayload(const QByteArray& plain) {
  z_stream stream{};
  if (deflateInit2(&stream, kLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw StateError(QStringLiteral("gzip compression could not start"));
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, &deflateEnd);
  // With deflateBound bytes of room, one Z_FINISH call can finish the stream, so any status but
  // Z_STREAM_END is a failure.
  QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
  stream.avail_in = uInt(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw StateError(QStringLiteral("gzip compression failed"));
  out.resize(qsizetype(stream.total_out));
  return out;
}

QByteArray inflateSharePayload(const QByteArray& gzip, qsizetype cap) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) throw StateError(QStringLiteral("gzip decompression could not start"));
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, &inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
  stream.avail_in = uInt(gzip.size());
  QByteArray out;
  // The trailer's size (modulo 2^32) saves regrowing the buffer; a false one costs no more than
  // the cap allows anyway.
  if (gzip.size() >= 18) out.reserve(std::min<qsizetype>(qFromLittleEndian<quint32>(gzip.constData() + gzip.size() - 4), cap + 1));
  qsizetype total = 0;
  // total is at most cap here, so room is at least 1. With a cap of 100 and 100 bytes out, that
  // last byte lets inflate either reach the end of the stream or produce byte 101, which is
  // refused.
  for (;;) {
    // Never room for more than one byte past the cap, so a bomb is stopped holding at most that.
    const qsizetype room = std::min(kChunkBytes, cap + 1 - total);
    // Doubling, or taking the reserved capacity at once, avoids a reallocation for every chunk.
    if (out.size() < total + room)
      out.resize(std::max({total + room, std::min(cap + 1, out.size() * 2), std::min(cap + 1, out.capacity())}));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + total);
    stream.avail_out = uInt(room);
    const int status = inflate(&stream, Z_NO_FLUSH);
    total += room - qsizetype(stream.avail_out);
    // Tested before the status, so a stream that ends in the very call that passes the cap is
    // still refused.
    if (total > cap) throw ShareTooLarge(QStringLiteral("payload inflates past 64 MB"));
    if (status == Z_STREAM_END) break;
    // With input left, Z_BUF_ERROR is no damage: the next pass offers fresh room.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) damaged(QStringLiteral("the stream is cut short"));
    if (status != Z_OK && status != Z_BUF_ERROR) damaged(zlibReason(stream, status));
  }
  if (stream.avail_in != 0) damaged(QStringLiteral("bytes follow the end of the stream"));
  out.resize(total);
  return out;
}

} // namespace corvane
