#include "interchange/file_save_service.h"

#include "interchange/whole_file_write.h"
#include "platform/file_picker.h"
#include "storage/store/run_on_worker.h"

namespace corvane {

QCoro::Task<std::optional<QString>> FileSaveService::saveBytesWithDialog(QByteArray bytes, QString extension,
                                                                         QString baseName) {
  const QString suggested = baseName + u'.' + extension;
  auto choosing = picker_.saveLocation(QStringLiteral("Save as"), suggested, {FileTypeGroup{extension, {extension}}}, QString());
  const std::optional<QString> path = co_await std::move(choosing);
  if (!path) co_return std::nullopt;
  // Even a file of the same size is written again: its contents may differ (a share file sealed
  // anew has the same length).
  auto writing = runOnWorker([target = *path, bytes = std::move(bytes)] { writeWholeFile(target, bytes); });
  co_await std::move(writing);
  co_return path;
}

} // namespace corvane
