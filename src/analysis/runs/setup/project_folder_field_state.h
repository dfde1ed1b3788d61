#pragma once

#include "analysis/runs/setup/analyse_project_dialog_state_services.h"
#include "analysis/runs/setup/project_folder_check.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// The project folder field of the analyse-a-project dialog: the folder shown, its problem, and
// the picking under way. Every folder request has a number; the answer of an older one is dropped,
// and so is every answer once the field is gone (`leave`).
class ProjectFolderFieldState : public QObject {
  Q_OBJECT

 public:
  // Uses the services' picker, folder validator and last-folder store, which must outlive the
  // field (the dialog state owns both); `onChosen` gets an accepted folder, or none when a folder
  // was refused.
  ProjectFolderFieldState(const AnalyseProjectDialogServices& services, std::function<void(std::optional<QString>)> onChosen,
                          QObject* parent = nullptr);
  ~ProjectFolderFieldState() override;

  const std::optional<QString>& folder() const { return folder_; }       // the folder shown, accepted or not
  const std::optional<RepoFolderProblem>& problem() const { return problem_; }  // why it was refused
  bool picking() const { return picking_; }          // the folder dialog is open: the button is disabled
  bool pickerFailed() const { return pickerFailed_; }  // the folder dialog could not be opened
  int requestNumber() const { return requestNumber_; }
  // The problem line under the path: the problem's, else the picker's failure; none without either.
  std::optional<QString> problemText() const;

  // Once, when the field is first shown: takes the stored last folder without storing it again,
  // unless another request started meanwhile.
  QCoro::Task<> loadLastFolder();
  // The button: asks for a folder ("Choose folder", from the folder shown) and takes the chosen
  // one, remembering it. Nothing while the folder dialog is open.
  QCoro::Task<> pickFolder();
  // Checks `path`, shows it with its problem and hands it on when accepted (stored when `remember`).
  QCoro::Task<> takeFolder(QString path, bool remember);
  // The field is gone: answers still on their way change nothing.
  void leave();

 signals:
  void changed();

 private:
  bool shown() const { return shown_; }

  const AnalyseProjectDialogServices& services_;
  std::function<void(std::optional<QString>)> onChosen_;
  std::optional<QString> folder_;
  std::optional<RepoFolderProblem> problem_;
  bool picking_ = false;
  bool pickerFailed_ = false;
  int requestNumber_ = 0;
  bool shown_ = true;
};

} // namespace corvane
