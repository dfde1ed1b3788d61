#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

class FilePicker;

enum class ReplaceFilesAnswer { replace, otherFolder };

// Writes exported files into a folder the user picks: the road of the backup export (and of the
// sheet export where the platform has no save dialog).
class FolderExportService {
 public:
  explicit FolderExportService(FilePicker& picker) : picker_(picker) {}

  // The folder picker with the confirm button "Export here"; none when cancelled.
  QCoro::Task<std::optional<QString>> pickExportFolder();
  // Those of `names` (in their order) that name an existing file in the folder.
  static QStringList existingFileNames(const QString& folder, const QStringList& names);
  // Writes the file whole on a worker, replacing an existing one; failures are thrown.
  QCoro::Task<> writeFileInFolder(QString folder, QString name, QByteArray bytes);

  // Asks the user whether to replace the named files in the folder; none when dismissed.
  using ReplaceQuestion = std::function<QCoro::Task<std::optional<ReplaceFilesAnswer>>(QString folder, QStringList existing)>;
  // The folder to write `names` into: picked, and where some names exist there, confirmed by the
  // question (another folder is picked again on request). None when the user gave up or `shown`
  // says the asking screen has gone.
  QCoro::Task<std::optional<QString>> chooseExportFolder(std::function<bool()> shown, QStringList names, ReplaceQuestion ask);

 private:
  FilePicker& picker_;
};

} // namespace corvane
