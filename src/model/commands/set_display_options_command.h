#pragma once

#include "model/commands/edit_command.h"
#include "model/map_display_options.h"

#include <QString>

namespace corvane {

class AppDatabase;

// Writes the map's display options; undo writes them back as they were when the command was built. Only the map row
// changes, so the document is read again whole.
class SetDisplayOptionsCommand : public EditCommand {
 public:
  SetDisplayOptionsCommand(AppDatabase& database, QString mapId, MapDisplayOptions before, MapDisplayOptions after,
                           QString label)
      : database_(database),
        mapId_(std::move(mapId)),
        before_(std::move(before)),
        after_(std::move(after)),
        label_(std::move(label)) {}

  QString label() const override { return label_; }
  void execute() override;
  void undo() override;

 private:
  AppDatabase& database_;
  QString mapId_;
  MapDisplayOptions before_;
  MapDisplayOptions after_;
  QString label_;
};

} // namespace corvane
