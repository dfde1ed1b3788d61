#pragma once

#include <QByteArray>
#include <QList>

namespace corvane::test {

// One file entry of a test archive; `stored` leaves it uncompressed, `level` is the deflate level.
struct ZipEntry {
  QByteArray name;
  QByteArray bytes;
  bool stored = false;
  int level = 0;  // 0: libzip's default
};

// The bytes of a ZIP archive holding the entries, written by libzip in memory.
QByteArray writeZip(const QList<ZipEntry>& entries);

// Overwrites the little-endian 32-bit field at `fieldOffset` of every local (PK\3\4) and central
// (PK\1\2) header whose entry is named `name`; the offsets are those of the two header kinds.
void patchZipHeaders(QByteArray& archive, const QByteArray& name, int localOffset, int centralOffset, quint32 value);

// Header field offsets of the CRC and of the uncompressed size.
inline constexpr int localCrcOffset = 14;
inline constexpr int centralCrcOffset = 16;
inline constexpr int localSizeOffset = 22;
inline constexpr int centralSizeOffset = 24;

} // namespace corvane::test
