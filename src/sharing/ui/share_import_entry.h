#pragma once

#include "model/commands/edit_command.h"
#include "sharing/merge_apply.h"

#include <functional>

namespace corvane {

class AppDatabase;

// One applied share import in its map's undo history. Like any command its steps write inside
// the history's job, so a step that fails rolls back and leaves the history, as for edits.
class ShareImportEntry : public EditCommand {
 public:
  // `onChanged` runs once a step's writes are committed (the library's map list is to be read
  // again; the history itself reloads the map's document).
  ShareImportEntry(AppDatabase& database, AppliedImport applied, std::function<void()> onChanged);

  QString label() const override { return label_; }
  // Applies the same plan again, giving every row the id the first apply gave it.
  void execute() override;
  // Reverts the import, keeping rows changed since.
  void undo() override;

  const AppliedImport& applied() const { return applied_; }

 private:
  void changedAfterCommit() const;

  AppDatabase& database_;
  AppliedImport applied_;
  std::function<void()> onChanged_;
  QString label_;
};

} // namespace corvane
