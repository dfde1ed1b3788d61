#pragma once

#include "app/frame/app_dialog.h"
#include "interchange/folder_export_service.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>

namespace corvane {

// Asks before files of the same names in the chosen folder are replaced.
class ReplaceFilesDialog : public AppDialog {
  Q_OBJECT
 public:
  ReplaceFilesDialog(const QString& folder, const QStringList& names, QWidget* parent = nullptr);

  std::optional<ReplaceFilesAnswer> answer() const { return answer_; }

 private:
  std::optional<ReplaceFilesAnswer> answer_;
};

// The answer of the dialog over `parent`; none when it was dismissed.
QCoro::Task<std::optional<ReplaceFilesAnswer>> askReplaceFiles(QWidget* parent, QString folder, QStringList names);

// The folder route for `names` asked from `screen`: the folder picker "Export here", the replace
// question where names exist there, another folder on request; none when the user gave up or
// the screen is no longer shown.
QCoro::Task<std::optional<QString>> chooseExportFolder(FolderExportService& service, QWidget* screen, QStringList names);

} // namespace corvane
