/*
 * Fetches an installer, checks it and starts it. downloadInstaller() first turns down copies
 * managed by another channel and results with incomplete data, then downloads into a new temporary
 * folder, compares the SHA-256 and only then calls the launcher. Expected failures come back as an
 * outcome with a message for the user, after the folder has been removed. On success the folder
 * stays, because the installer runs from it.
 */
#include "app/updates/installer_download.h"

#include "app/log/errors.h"
#include "app/log/log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace corvane {

bool DetachedInstallerLauncher::launchInstaller(const QString& path) {
  // A freshly downloaded file has no execute permission on Unix-like systems, and starting it
  // would fail there.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
  if (!QProcess::startDetached(path, {})) return false;
  // Only asks the event loop to end: the call returns, so the caller still receives true and can
  // finish its work.
  QCoreApplication::exit(0);
  return true;
}

QString fileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Reads the open file to its end in pieces, so a large installer is not held in memory; a read
  // error gives the empty result.
  if (!hash.addData(&file)) return {};
  return QString::fromLatin1(hash.result().toHex());
}

namespace {

// Names the channel's own update command when there is one, and otherwise just says who manages
// the updates.
QString channelRefusal(const InstallChannel& channel) {
  if (channel.updateCommand()) {
    return QStringLiteral("This copy was installed from ") + channel.displayName() + QStringLiteral(". Update it with: ") +
           *channel.updateCommand();
  }
  return QStringLiteral("This copy was installed from ") + channel.displayName() + QStringLiteral(", which manages updates for it.");
}

// A failed removal is only logged, so the user still gets the message about the original problem.
void removeFolder(QTemporaryDir& folder, const char* warning) {
  if (!folder.remove()) {
    Log::warn(QString::fromLatin1(warning),
              {ErrorKindLogField(QStringLiteral("err"),
                                 std::make_exception_ptr(FileSystemException(ErrorKind::FileSystem, QStringLiteral("remove failed"))))});
  }
}

QString failureReason(const HttpClientException& error) {
  if (error.isTimeout()) {
    return QStringLiteral("the download timed out (the update server may be unreachable)");
  }
  return error.message().isEmpty() ? errorKindName(error.kind()) : error.message();
}

} // namespace

// A coroutine that holds references: `checker` and `launcher` must stay alive until it finishes,
// since the launcher is used after the download.
QCoro::Task<UpdateDownloadOutcome> downloadInstaller(UpdateChecker& checker, const UpdateCheckResult& result,
                                                     std::shared_ptr<CancelToken> cancel,
                                                     std::function<void(qint64, qint64)> progress,
                                                     InstallerLauncher& launcher) {
  const InstallChannel channel = checker.channel();
  if (!channel.isDirectDownload()) co_return UpdateDownloadOutcome{false, channelRefusal(channel)};

  // Copied out before the first co_await, so `result` is not read again once the coroutine has
  // been suspended.
  const QString url = result.assetUrl.value_or(QString()).trimmed();
  const QString name = result.assetName.value_or(QString()).trimmed();
  const QString digest = result.sha256.value_or(QString()).trimmed();
  // Without a digest there is nothing to verify the file against, so it is never run.
  if (url.isEmpty() || name.isEmpty() || digest.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
      name == QLatin1String("..")) {
    // The name becomes a file inside the temporary folder, so one with a path separator, or "..",
    // is refused before it could lead out of it.
    co_return UpdateDownloadOutcome{false, QStringLiteral("No installer is available for this platform in the latest release.")};
  }

  QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-update-XXXXXX")));
  // The folder must outlive this function for the started installer, so the failure paths below
  // have to remove it themselves.
  folder.setAutoRemove(false);
  if (!folder.isValid()) co_return UpdateDownloadOutcome{false, QStringLiteral("Update download failed: the temporary folder could not be created.")};
  const QString target = QDir(folder.path()).filePath(name);

  try {
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly)) throw FileSystemException(ErrorKind::FileSystem, file.errorString());
    co_await checker.http().download(QUrl(url), file, cancel, progress, checker.downloadTimeout());
    // Closing writes out buffered bytes before fileSha256() opens the same file by name.
    file.close();
  } catch (const HttpClientException& error) {
    // `file` was closed when the try block was left, so no open handle stands in the way of
    // removing the folder.
    removeFolder(folder, "[update] a partial download was not cleaned up");
    if (error.failureKind() == HttpFailureKind::cancelled) {
      Log::debug(QStringLiteral("[update] download cancelled by user"));
      co_return UpdateDownloadOutcome{false, QStringLiteral("Update download cancelled.")};
    }
    co_return UpdateDownloadOutcome{false, QStringLiteral("Update download failed: ") + failureReason(error) + u'.'};
  } catch (const AppError& error) {
    removeFolder(folder, "[update] a partial download was not cleaned up");
    co_return UpdateDownloadOutcome{false, QStringLiteral("Update download failed: the installer could not be saved.")};
  }

  // fileSha256() returns lower case, so a digest given as "AB12..." is lowered first. An
  // unreadable file gives an empty string, which cannot equal the digest, known to be non-empty
  // here.
  if (fileSha256(target) != digest.toLower()) {
    removeFolder(folder, "[update] a rejected installer was not cleaned up");
    co_return UpdateDownloadOutcome{false, QStringLiteral("Downloaded installer failed integrity verification (SHA-256 mismatch).")};
  }
  if (!launcher.launchInstaller(target)) {
    removeFolder(folder, "[update] a rejected installer was not cleaned up");
    co_return UpdateDownloadOutcome{false, QStringLiteral("The downloaded installer could not be started.")};
  }
  co_return UpdateDownloadOutcome{true, {}};
}

} // namespace corvane
