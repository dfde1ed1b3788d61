/*
 * Saves one map's complete option set in either direction: the new set on execute, the earlier on
 * undo.
 */
#include "model/commands/set_display_options_command.h"

#include "storage/store/app_database.h"

namespace corvane {

void SetDisplayOptionsCommand::execute() { database_.saveDisplayOptions(mapId_, after_); }

void SetDisplayOptionsCommand::undo() { database_.saveDisplayOptions(mapId_, before_); }

} // namespace corvane
