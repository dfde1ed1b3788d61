/*
 * Unpacks gzip bytes in memory, with zlib writing straight into an array that doubles when full.
 */
#pragma once

#include <QByteArray>

#include <zlib.h>

namespace corvane::bench {

// A gzip member inflated with bare zlib: the floor of the store's decoding.
inline QByteArray bareGunzip(const QByteArray& packed) {
  // The 64 keeps the size above zero so doubling can grow it: 100 packed bytes give 464, then 928.
  QByteArray plain(qsizetype(packed.size()) * 4 + 64, '\0');
  z_stream stream{};
  // Adding 16 makes zlib expect a gzip header and trailer.
  inflateInit2(&stream, 16 + MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
  stream.avail_in = uInt(packed.size());
  qsizetype produced = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (produced == plain.size()) plain.resize(plain.size() * 2);
    // Set again each pass, as resizing can move the buffer.
    stream.next_out = reinterpret_cast<Bytef*>(plain.data() + produced);
    stream.avail_out = uInt(plain.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    produced = qsizetype(stream.total_out);
  }
  inflateEnd(&stream);
  plain.resize(produced);
  return plain;
}

} // namespace corvane::bench
