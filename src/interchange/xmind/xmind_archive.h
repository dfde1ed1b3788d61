#pragma once

#include <QByteArray>

#include <memory>
#include <optional>

struct zip;

namespace corvane {

// An .xmind file opened as a ZIP archive in memory. The file comes from outside, so nothing the
// archive declares about itself is trusted: the entry count is capped, and each entry is inflated
// in chunks and counted as it grows, whatever sizes its headers claim. Every failure, libzip's
// own included, is a FormatException.
class XmindArchive {
 public:
  static constexpr qint64 maxEntries = 10'000;
  static constexpr qint64 maxEntryBytes = 64LL * 1024 * 1024;
  // An entry may inflate to more than maxRatio times its compressed size only while it stays
  // below ratioFreeBytes: small files of repeated text legitimately compress that well.
  static constexpr qint64 ratioFreeBytes = 1024LL * 1024;
  static constexpr qint64 maxRatio = 100;

  // Throws a FormatException when the bytes are not a readable archive or hold too many entries.
  static XmindArchive open(QByteArray bytes);

  XmindArchive(XmindArchive&&) noexcept;
  XmindArchive& operator=(XmindArchive&&) noexcept;
  ~XmindArchive();

  // The inflated bytes of the file entry whose stored name equals `name` exactly (whole path,
  // letter case included), or none. Throws a FormatException when the entry breaks a cap or
  // fails to inflate, its checksum included (checked once the entry is read to its end).
  std::optional<QByteArray> entry(const char* name) const;

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  XmindArchive(QByteArray bytes, std::unique_ptr<zip, Closer> archive);

  QByteArray bytes_;  // libzip reads the archive from this buffer without copying it
  std::unique_ptr<zip, Closer> archive_;
};

} // namespace corvane
