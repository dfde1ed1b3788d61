/*
 * Reads entries of a ZIP archive held in memory, using libzip. open wraps the bytes in a libzip
 * source, opens it read-only and checks the entry count; entry then finds one name and inflates it
 * chunk by chunk under the size and ratio caps. libzip keeps pointing into the byte buffer, so the
 * buffer has to live as long as the archive handle.
 */
#include "interchange/xmind/xmind_archive.h"

#include "app/log/errors.h"

#include <zip.h>

namespace corvane {

namespace {

constexpr qint64 chunkBytes = 64 * 1024;

QString zipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

[[noreturn]] void failEntry(const char* name, const QString& message) {
  throw FormatException(QStringLiteral("The entry %1 of the .xmind archive: %2").arg(QString::fromUtf8(name), message));
}

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

// Discarding closes the archive without writing anything back, and frees the source it was opened
// from.
void XmindArchive::Closer::operator()(zip* archive) const { zip_discard(archive); }

// Moving a QByteArray hands over its heap buffer, so the address libzip holds stays valid. Members
// are destroyed in reverse order, so the archive closes before its buffer goes.
XmindArchive::XmindArchive(QByteArray bytes, std::unique_ptr<zip, Closer> archive)
    : bytes_(std::move(bytes)), archive_(std::move(archive)) {}
XmindArchive::XmindArchive(XmindArchive&&) noexcept = default;
XmindArchive& XmindArchive::operator=(XmindArchive&&) noexcept = default;
XmindArchive::~XmindArchive() = default;

XmindArchive XmindArchive::open(QByteArray bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty QByteArray may have no buffer at all; libzip wants a pointer even for zero bytes.
  const char* data = bytes.isEmpty() ? "" : bytes.constData();
  zip_source_t* source = zip_source_buffer_create(data, static_cast<zip_uint64_t>(bytes.size()), 0, &error);
  if (source == nullptr) {
    // The text is copied before zip_error_fini, which frees the string that libzip returned.
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    throw FormatException(QStringLiteral("Not a readable .xmind archive: %1").arg(text));
  }
  zip* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (opened == nullptr) {
    // The archive takes over the source only when opening succeeds; after a failure it still has
    // to be freed here.
    zip_source_free(source);
    const QString text = zipErrorText(&error);
    zip_error_fini(&error);
    throw FormatException(QStringLiteral("Not a readable .xmind archive: %1").arg(text));
  }
  zip_error_fini(&error);
  // Owned from here on, so the exception below closes the archive too. Exactly maxEntries entries
  // are still accepted.
  std::unique_ptr<zip, Closer> archive(opened);
  if (zip_get_num_entries(opened, 0) > maxEntries) {
    throw FormatException(QStringLiteral("The .xmind archive has more than %1 entries").arg(maxEntries));
  }
  return XmindArchive(std::move(bytes), std::move(archive));
}

std::optional<QByteArray> XmindArchive::entry(const char* name) const {
  zip* archive = archive_.get();
  const zip_int64_t index = zip_name_locate(archive, name, 0);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    failEntry(name, QString::fromUtf8(zip_strerror(archive)));
  }
  // When libzip reports no compressed size, 0 makes the ratio check refuse anything above
  // ratioFreeBytes.
  const qint64 compressed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? static_cast<qint64>(stat.comp_size) : 0;
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!file) failEntry(name, QString::fromUtf8(zip_strerror(archive)));

  QByteArray bytes;
  for (;;) {
    // Grow by one chunk at a time and read into the new room; the declared size is never used
    // to reserve memory.
    const qint64 before = bytes.size();
    bytes.resize(before + chunkBytes);
    const zip_int64_t read = zip_fread(file.get(), bytes.data() + before, chunkBytes);
    if (read < 0) failEntry(name, QString::fromUtf8(zip_file_strerror(file.get())));
    // A read may return less than a full chunk, so the unused room is cut off again.
    bytes.resize(before + read);
    if (read == 0) break;
    // Checked after each chunk, so the buffer passes the cap by one chunk at most before the entry
    // is refused.
    if (bytes.size() > maxEntryBytes) {
      failEntry(name, QStringLiteral("it inflates past the limit of %1 MiB").arg(maxEntryBytes / (1024 * 1024)));
    }
    // An entry of 20,000 compressed bytes may grow to 2,000,000 bytes. One of 5,000 would be held
    // to 500,000 by the ratio alone, but may reach 1 MiB because the ratio does not count until
    // then.
    if (bytes.size() > ratioFreeBytes && bytes.size() > maxRatio * compressed) {
      failEntry(name, QStringLiteral("it inflates past %1 MiB at more than %2 times its compressed size")
                          .arg(ratioFreeBytes / (1024 * 1024))
                          .arg(maxRatio));
    }
  }
  return bytes;
}

} // namespace corvane
