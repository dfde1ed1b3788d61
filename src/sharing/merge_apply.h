#pragma once

#include "sharing/merge_plan.h"
#include "storage/sql/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class AppDatabase;

// A row as it stood before an import changed it, put back by the revert.
struct PriorRow {
  std::string table;
  QString id;
  sql::SqlRow row;
  // The stamp the import wrote over it; the revert leaves a row alone once it holds another.
  VersionStamp writtenStamp;
};

// A node's parent as an import moved it (a deleted parent's child or a parent loop broken).
struct ParentMove {
  QString nodeId;
  std::optional<QString> oldParentId;
  std::optional<QString> newParentId;
};

// A node-id list column from which an import dropped the nodes it deleted.
struct ListEdit {
  std::string table;
  QString id;
  QString column;
  sql::SqlValue before;
  sql::SqlValue after;
};

// Everything `revertShareImportNow` needs to undo exactly one applied import.
struct AppliedImport {
  MergePlan plan;
  QString localMapId;
  bool isNewMap = false;
  std::vector<PriorRow> addedRows;              // inserted rows, in write order (no prior columns)
  QHash<QString, QString> additionIds;          // origin id -> local id of each addition (a redo reuses them)
  std::vector<PriorRow> updatedRows;
  std::vector<PriorRow> deletedRows;
  std::vector<ParentMove> parentMoves;
  std::vector<ListEdit> listEdits;
  std::vector<sql::SqlRow> removedTombstones;   // deletion records taken out (revived or replaced rows)
  std::vector<QString> writtenTombstoneIds;     // deletion records written for received deletions
  VersionVector priorVector;
  VersionVector raisedVector;                   // the entries the import raised, at the value it wrote
  std::optional<QDateTime> priorPeerSyncedAt;
  std::optional<QString> priorPeerVectorJson;
};

struct RevertOutcome {
  // Rows written since the import (and added rows they still refer to), left as they are.
  qsizetype keptRows = 0;
};

// Writes the plan into the database in one transaction (a savepoint inside a caller's), every
// row keeping the stamp it had on the sender's side, and announces the tables it changed. An
// update sets only the columns the file carries, so local display options, sharing state and
// embeddings survive (a node's embedding is cleared when its text, note or details change);
// columns the schema does not know go to ext_json. With `earlier` (a redo), the map and every
// addition get the ids that import gave them. A refused plan fails with StateError and writes
// nothing; a failing statement undoes the whole import and passes through.
AppliedImport applyMergePlanNow(AppDatabase& database, const MergePlan& plan, const AppliedImport* earlier = nullptr);

// Undoes one applied import in one transaction: rows that still hold the stamp it wrote go back
// to what they were, added rows go unless a row written since refers to them, deleted rows and
// the deletion records it replaced come back, and the vector entries it raised drop to their
// earlier value unless a later write raised them again.
RevertOutcome revertShareImportNow(AppDatabase& database, const AppliedImport& applied);

} // namespace corvane
