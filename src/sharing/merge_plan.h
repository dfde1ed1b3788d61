#pragma once

#include "sharing/share_transfer.h"
#include "storage/store/maps/version_vector.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// One local row of a synced table, as the planner compares it with an incoming one.
struct LocalRow {
  QString id;
  QString originId;     // origin_id, or the id when that is null
  VersionStamp stamp;   // rev_author ("" when null), rev_counter (0 when null)
  QDateTime modifiedAt; // modified_at in UTC, or 1970 when the table has none
  ShareRow row;         // every column as read
};

// A local deletion record, which keeps a deleted row from coming back with an older version.
struct LocalTombstone {
  VersionStamp stamp;
  QDateTime deletedAt;
};

// What a received transfer is planned against.
struct LocalShareState {
  std::optional<QString> localMapId;
  std::map<std::string, QHash<QString, LocalRow>> rows;                // table -> origin id -> row
  std::map<std::string, QHash<QString, LocalTombstone>> tombstones;    // table -> origin id
  VersionVector localVector;
  std::optional<QDateTime> lastSyncedWithSender;
};

// An incoming row to write, with the local version it replaces (none for an addition).
struct RowChange {
  std::string table;
  QString originId;
  ShareRow incoming;
  std::optional<ShareRow> local;
  // An addition that wins over a local deletion record, which the apply removes.
  bool revivesTombstone = false;
};

struct RowDeletion {
  std::string table;
  QString originId;
  QString localId;
  ShareRow local;
  // The received deletion record behind it, which the apply keeps so the deletion travels on;
  // none for a row that goes with a deleted node.
  std::optional<LocalTombstone> tombstone;
};

// A local node whose parent is deleted, moved to its nearest surviving ancestor.
struct Reparent {
  QString originId;
  QString localId;
  QString oldParentId;
  std::optional<QString> newParentId;
};

// A node whose merged parent chain closes a loop; it goes under its sheet's root, unstamped.
struct LoopBreak {
  QString originId;
  std::optional<QString> rootOriginId;
};

enum class RefusalReason { senderForgotDeletions };

QString refusalReasonText(RefusalReason reason);

struct MergePlan {
  std::vector<RowChange> adds;
  std::vector<RowChange> updates;
  qsizetype keeps = 0;
  std::vector<RowDeletion> deletes;
  qsizetype conflicts = 0;
  QStringList warnings;
  std::vector<Reparent> reparents;
  std::vector<LoopBreak> loopBreaks;
  VersionVector mergedVector;
  QString senderParticipantId;
  VersionVector senderVector;
  QString mapOriginId;
  std::optional<QString> localMapId;
  bool isNewMap = false;
  // A branch carries only part of the map, so its vector does not say what this copy has seen.
  bool wholeMap = true;
  std::optional<RefusalReason> refusal;

  bool isNothingToDo() const;
  bool needsNoReview() const;
};

// The columns that say what a row holds, sorted, as one comparable text: stamps, times, local ids
// and local-only state left out; an integer reads alike however it was stored.
std::string rowContentKey(const ShareRow& row);

// Decides, row by row and deletion by deletion, what the received transfer changes locally. Both
// replicas reach the same winner for every row from each other's files. Pure.
MergePlan mergeTransfer(const ShareTransfer& transfer, const LocalShareState& local);

} // namespace corvane
