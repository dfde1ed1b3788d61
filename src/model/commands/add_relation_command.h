#pragma once

#include "model/commands/edit_command.h"
#include "model/map_records.h"

namespace corvane {

class AppDatabase;

class AddRelationCommand : public EditCommand {
 public:
  AddRelationCommand(AppDatabase& database, MapRelation relation) : database_(database), relation_(std::move(relation)) {}

  QString label() const override { return QStringLiteral("Add relation"); }
  void execute() override;
  // Deleted with a tombstone when the map is shared.
  void undo() override;

 private:
  AppDatabase& database_;
  MapRelation relation_;
};

} // namespace corvane
