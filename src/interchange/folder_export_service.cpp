/*
 * Lets the user pick an export folder and writes files into it, with the file system work done on
 * a worker. chooseExportFolder() only settles the folder; the caller then writes each file with
 * writeFileInFolder(). Since the user or the screen may go away during any wait, `shown` is asked
 * again after each one.
 */
#include "interchange/folder_export_service.h"

#include "interchange/whole_file_write.h"
#include "platform/file_picker.h"
#include "storage/store/run_on_worker.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {

QCoro::Task<std::optional<QString>> FolderExportService::pickExportFolder() {
  auto picking = picker_.folder(QStringLiteral("Choose a folder"), QString(), QStringLiteral("Export here"));
  co_return co_await std::move(picking);
}

// The names are returned as given, without the folder, so they can be shown in the question.
QStringList FolderExportService::existingFileNames(const QString& folder, const QStringList& names) {
  const QDir dir(folder);
  QStringList existing;
  for (const QString& name : names) {
    if (QFileInfo::exists(dir.filePath(name))) existing << name;
  }
  return existing;
}

QCoro::Task<> FolderExportService::writeFileInFolder(QString folder, QString name, QByteArray bytes) {
  // The path and the bytes are moved into the task, so it does not depend on this coroutine's
  // parameters while it runs.
  auto writing = runOnWorker([path = QDir(folder).filePath(name), bytes = std::move(bytes)] { writeWholeFile(path, bytes); });
  co_await std::move(writing);
}

QCoro::Task<std::optional<QString>> FolderExportService::chooseExportFolder(std::function<bool()> shown, QStringList names,
                                                                           ReplaceQuestion ask) {
  // Each round picks a folder and looks for name clashes; only the answer `otherFolder` leads to
  // another round.
  for (;;) {
    auto picking = pickExportFolder();
    const std::optional<QString> folder = co_await std::move(picking);
    if (!folder || !shown()) co_return std::nullopt;
    // `names` is copied, not moved, because a further round needs the list again.
    auto checking = runOnWorker([folder = *folder, names] { return existingFileNames(folder, names); });
    const QStringList existing = co_await std::move(checking);
    if (!shown()) co_return std::nullopt;
    // Without a clash there is nothing to confirm, so `ask` is not called.
    if (existing.isEmpty()) co_return folder;
    auto asking = ask(*folder, existing);
    const std::optional<ReplaceFilesAnswer> answer = co_await std::move(asking);
    if (!answer || !shown()) co_return std::nullopt;
    if (*answer == ReplaceFilesAnswer::replace) co_return folder;
  }
}

} // namespace corvane
