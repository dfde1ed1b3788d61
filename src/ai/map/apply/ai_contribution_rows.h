#pragma once

#include "model/commands/edit_command.h"
#include "storage/schema/row_records.h"

#include <QList>
#include <QStringList>

namespace corvane {

class AppDatabase;

// Every row in one stamped write of table "ai_contributions", each inserted or, when its id
// exists, updated; the map is the first row's. Nothing for an empty list. With `skipStamp` the
// rows keep the revision they carry.
void saveAiContributions(AppDatabase& database, const QList<schema::AiContributionsCompanion>& rows,
                         bool skipStamp = false);
// One row the same way; it must carry its id and map id.
void saveAiContribution(AppDatabase& database, const schema::AiContributionsCompanion& row, bool skipStamp = false);

// The last step of an AI batch: writes its contribution rows, so a failing row write takes the
// whole batch back; undo deletes them (with tombstones on a shared map).
class AiContributionRowsCommand : public EditCommand {
 public:
  AiContributionRowsCommand(AppDatabase& database, QList<schema::AiContributionsCompanion> rows);

  QString label() const override { return QStringLiteral("AI contributions"); }
  void execute() override { saveAiContributions(database_, rows_); }
  void undo() override;

  const QStringList& rowIds() const { return rowIds_; }

 private:
  AppDatabase& database_;
  QList<schema::AiContributionsCompanion> rows_;
  QStringList rowIds_;
};

} // namespace corvane
