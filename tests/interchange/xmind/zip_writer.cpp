/*
 * Builds ZIP archives in memory through libzip, and can then overwrite 32-bit header fields in the
 * finished bytes, so that a header no longer has to agree with its content.
 */
#include "zip_writer.h"

#include <zip.h>

#include <stdexcept>

namespace corvane::test {

QByteArray writeZip(const QList<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (target == nullptr) throw std::runtime_error("zip_source_buffer_create");
  // Closing the archive gives up its reference to the source; this extra one keeps the buffer
  // alive so that the bytes can be read afterwards.
  zip_source_keep(target);
  zip* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error(zip_error_strerror(&error));
  for (const ZipEntry& entry : entries) {
    // libzip does not copy these bytes and reads them only in zip_close, so the entries must stay
    // unchanged until then.
    zip_source_t* content = zip_source_buffer(archive, entry.bytes.constData(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.constData(), content, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    zip_set_file_compression(archive, index, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, entry.level);
  }
  if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  QByteArray bytes(size, Qt::Uninitialized);
  zip_source_read(target, bytes.data(), size);
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return bytes;
}

namespace {

void putLittleEndian(QByteArray& bytes, qsizetype at, quint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise extend
// its sign over the high bits. The bytes 34 12 give 0x1234.
quint16 readLittleEndian16(const QByteArray& bytes, qsizetype at) {
  return static_cast<quint16>(static_cast<quint8>(bytes[at]) | (static_cast<quint8>(bytes[at + 1]) << 8));
}

} // namespace

void patchZipHeaders(QByteArray& archive, const QByteArray& name, int localOffset, int centralOffset, quint32 value) {
  const struct {
    QByteArray signature;
    int nameLengthAt;
    int nameAt;
    int field;
  } kinds[] = {{QByteArray("PK\x03\x04", 4), 26, 30, localOffset}, {QByteArray("PK\x01\x02", 4), 28, 46, centralOffset}};
  for (const auto& kind : kinds) {
    for (qsizetype at = archive.indexOf(kind.signature); at >= 0; at = archive.indexOf(kind.signature, at + 4)) {
      const quint16 length = readLittleEndian16(archive, at + kind.nameLengthAt);
      // The whole name is compared, so patching "a" leaves "ab" alone.
      if (archive.mid(at + kind.nameAt, length) == name) putLittleEndian(archive, at + kind.field, value);
    }
  }
}

} // namespace corvane::test
