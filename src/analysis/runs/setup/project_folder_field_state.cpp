/*
 * Brings a folder into the field from the stored last one or from the picker; both ways end in
 * `takeFolder()`, which checks it and reports through `changed()` and `onChosen_`. The methods are
 * coroutines, so after a wait they test the QPointer first and `shown()` second: the object may
 * have been deleted meanwhile.
 */
#include "analysis/runs/setup/project_folder_field_state.h"

#include "analysis/runs/actions/analysis_actions.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "platform/file_picker.h"

#include <QPointer>

namespace corvane {

ProjectFolderFieldState::ProjectFolderFieldState(const AnalyseProjectDialogServices& services,
                                                 std::function<void(std::optional<QString>)> onChosen, QObject* parent)
    : QObject(parent), services_(services), onChosen_(std::move(onChosen)) {}

ProjectFolderFieldState::~ProjectFolderFieldState() { leave(); }

// A refusal outranks the picker's failure: with `problem_` at `missing` and `pickerFailed_` true,
// the text is the one for `missing`.
std::optional<QString> ProjectFolderFieldState::problemText() const {
  if (problem_) return folderProblemText(*problem_);
  if (pickerFailed_) return folderProblemText(RepoFolderProblem::pickerFailed);
  return std::nullopt;
}

void ProjectFolderFieldState::leave() { shown_ = false; }

QCoro::Task<> ProjectFolderFieldState::loadLastFolder() {
  QPointer<ProjectFolderFieldState> self(this);
  // Only `takeFolder()` raises the number. Remembered as 0 here, it no longer matches once another
  // take has made it 1, and the stored folder is dropped.
  const int request = requestNumber_;
  if (!services_.lastFolderStore.read) co_return;
  QCoro::Task<std::optional<QString>> reading = services_.lastFolderStore.read();
  const std::optional<QString> stored = co_await std::move(reading);
  if (!self || !shown() || !stored || requestNumber_ != request) co_return;
  QCoro::Task<> taking = takeFolder(*stored, false);
  co_await std::move(taking);
}

QCoro::Task<> ProjectFolderFieldState::pickFolder() {
  if (picking_ || !shown()) co_return;
  QPointer<ProjectFolderFieldState> self(this);
  picking_ = true;
  pickerFailed_ = false;
  emit changed();
  std::optional<QString> chosen;
  bool failed = !services_.filePicker;
  if (services_.filePicker) {
    try {
      QCoro::Task<std::optional<QString>> asking = services_.filePicker->folder(action_text::chooseFolder, folder_.value_or(QString()));
      chosen = co_await std::move(asking);
    } catch (...) {
      Log::warn(QStringLiteral("[code-analysis] the folder dialog failed"),
                LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
      failed = true;
    }
  }
  if (!self || !shown()) co_return;
  // A cancelled dialog is neither failed nor chosen, so the folder shown stays.
  if (failed) {
    pickerFailed_ = true;
  } else if (chosen) {
    QCoro::Task<> taking = takeFolder(*chosen, true);
    // `picking_` stays true through the check and the save, so a second pick cannot start before
    // both are done.
    co_await std::move(taking);
    if (!self || !shown()) co_return;
  }
  picking_ = false;
  emit changed();
}

QCoro::Task<> ProjectFolderFieldState::takeFolder(QString path, bool remember) {
  QPointer<ProjectFolderFieldState> self(this);
  // If take 1 is still being checked when take 2 starts, its answer finds 2 here and is dropped.
  const int request = ++requestNumber_;
  QCoro::Task<std::optional<RepoFolderProblem>> checking = services_.folderValidator(path);
  const std::optional<RepoFolderProblem> problem = co_await std::move(checking);
  if (!self || !shown() || requestNumber_ != request) co_return;
  folder_ = path;
  problem_ = problem;
  emit changed();
  if (problem) {
    Log::debug(QStringLiteral("[code-analysis] a folder was refused"),
               LogFields{EnumLogField(QStringLiteral("why"), *problem), PathLogField(QStringLiteral("folder"))});
    onChosen_(std::nullopt);
    co_return;
  }
  // Handed on before saving, so the listener does not wait for the store.
  onChosen_(path);
  if (remember && services_.lastFolderStore.save) {
    QCoro::Task<> saving = services_.lastFolderStore.save(path);
    co_await std::move(saving);
  }
}

} // namespace corvane
