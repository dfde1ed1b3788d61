/*
 * Opens this run's log file in the "logs" folder under the application-support folder. openLogFile
 * prepares the folder, deletes surplus old files, opens the sink and writes a header, in that
 * order. The helpers report trouble by throwing, and openLogFile turns any exception into a line
 * on the error stream and an empty result.
 */
#include "app/startup/log_file.h"

#include "app/log/error_kind.h"
#include "app/log/errors.h"
#include "app/log/log.h"
#include "platform/owner_only_files.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace corvane {

QString logFileName(const QDateTime& startTime) {
  // The first 19 characters end at the seconds, which drops any zone suffix. Colons are replaced
  // because Windows forbids them in file names: a start at 14:07:09 ends in "T14-07-09.log".
  return QStringLiteral("app-") + startTime.toString(Qt::ISODate).left(19).replace(u':', u'-') + QStringLiteral(".log");
}

namespace {

QString logFolderOf(const QString& applicationSupportFolder) {
  if (applicationSupportFolder.isEmpty()) {
    throw FileSystemException(ErrorKind::PathNotFound, QStringLiteral("The platform reports no application-support folder."));
  }
  const QString folder = QDir(applicationSupportFolder).filePath(QStringLiteral("logs"));
  if (!makeOwnerOnlyFolder(folder)) throw FileSystemException(QStringLiteral("The log folder cannot be created."), EACCES);
  // Earlier versions made both folders open to every local user; they hold logs and, by
  // default, the data directory.
  restrictToOwner(applicationSupportFolder);
  restrictToOwner(folder);
  return folder;
}

// Keeps the newest `kKeptLogFiles - 1` earlier files so that, with the new one, 20 remain.
void trimOldLogFiles(const QString& folder) {
  QDir dir(folder);
  // Listing a missing folder would just give an empty list, so its absence is checked explicitly.
  if (!dir.exists()) throw FileSystemException(ErrorKind::PathNotFound, QStringLiteral("The log folder cannot be listed."));
  // The names carry the start time from year down to second, so reverse name order puts the newest
  // first.
  QStringList logs = dir.entryList({QStringLiteral("app-*")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed);
  // With 20 to keep, deletion starts at index 19: of 22 earlier files the three oldest go.
  for (qsizetype i = kKeptLogFiles - 1; i < logs.size(); ++i) {
    if (!dir.remove(logs[i])) throw FileSystemException(QStringLiteral("An old log file cannot be deleted."), EACCES);
  }
}

void writeHeader(const QDateTime& startTime) {
  Log::write(QStringLiteral("=== Corvane app startup ") + startTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
             QStringLiteral(" ==="));
  Log::write(QStringLiteral("platform : ") + QSysInfo::kernelType() + u' ' + QSysInfo::prettyProductName());
  Log::write(QStringLiteral("loglevel : ") + enumName(Log::minimumLevel()));
  Log::flush();
}

} // namespace

std::optional<QString> openLogFile(const QString& applicationSupportFolder, const QDateTime& startTime,
                                   std::FILE* errorStream) {
  try {
    const QString folder = logFolderOf(applicationSupportFolder);
    // Runs before the new file exists, which is why it leaves one place free.
    trimOldLogFiles(folder);
    const QString path = QDir(folder).filePath(logFileName(startTime));
    if (!Log::openSink(path)) throw FileSystemException(QStringLiteral("The log file cannot be opened."), EACCES);
    writeHeader(startTime);
    return path;
  } catch (...) {
    const auto description = describeError(std::current_exception());
    // Only the error's kind and stack are printed, not its message.
    std::fprintf(errorStream, "corvane: log init failed: %s\n%s", qUtf8Printable(description.kind),
                 description.stackTrace.isEmpty() ? "" : qUtf8Printable(description.stackTrace + u'\n'));
    std::fflush(errorStream);
    return std::nullopt;
  }
}

} // namespace corvane
