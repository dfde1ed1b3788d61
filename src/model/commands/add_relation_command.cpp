/*
 * Writes one relation's row by a stamped upsert and undoes it by deleting that id, so a redo
 * writes the same relation under the same id.
 */
#include "model/commands/add_relation_command.h"

#include "app/log/log.h"
#include "storage/store/app_database.h"
#include "storage/store/maps/stamped_upserts.h"

namespace corvane {

void AddRelationCommand::execute() {
  Log::debug(QStringLiteral("[cmd] add relation"), {FlagLogField(QStringLiteral("labelled"), relation_.label.has_value())});
  store::upsertStamped(database_.connection(), QList{relation_.toRow()});
}

void AddRelationCommand::undo() { database_.deleteRelation(relation_.id); }

} // namespace corvane
