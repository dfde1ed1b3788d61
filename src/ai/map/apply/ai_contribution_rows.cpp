/*
 * Writes contribution rows through the stamped upsert and takes them back by id. The single-row
 * call wraps its row in a list, so both share one path.
 */
#include "ai/map/apply/ai_contribution_rows.h"

#include "storage/store/app_database.h"
#include "storage/store/maps/stamped_upserts.h"

namespace corvane {

void saveAiContributions(AppDatabase& database, const QList<schema::AiContributionsCompanion>& rows, bool skipStamp) {
  store::upsertStamped(database.connection(), rows, skipStamp);
}

void saveAiContribution(AppDatabase& database, const schema::AiContributionsCompanion& row, bool skipStamp) {
  saveAiContributions(database, {row}, skipStamp);
}

AiContributionRowsCommand::AiContributionRowsCommand(AppDatabase& database,
                                                     QList<schema::AiContributionsCompanion> rows)
    : database_(database), rows_(std::move(rows)) {
  // Ids are gathered once, up front, because undo needs nothing else of the rows; each row must
  // therefore carry its id.
  for (const auto& row : rows_) rowIds_ << row.id.value();
}

void AiContributionRowsCommand::undo() { database_.deleteAiContributions(QSet<QString>(rowIds_.begin(), rowIds_.end())); }

} // namespace corvane
