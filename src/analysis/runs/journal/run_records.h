#pragma once

#include "analysis/runs/journal/journal_json.h"
#include "analysis/runs/journal/run_enums.h"
#include "app/log/errors.h"
#include "storage/sql/sql_value.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

// Size and modification time of one evidence file when its node was written.
struct EvidenceStamp {
  qint64 size = 0;
  qint64 modifiedMs = 0;

  JournalJson toJson() const;
  bool operator==(const EvidenceStamp&) const = default;
};

using EvidenceStamps = QMap<QString, EvidenceStamp>;
// Limits of a run by name, as stored: integer values only.
using RunLimits = QMap<QString, qint64>;

// One analysis_runs row, without its node count and update time (the journal reads those where
// it needs them).
struct AnalysisRun {
  QString id;
  QString rootPath;
  QString perspective;  // the lens name
  QString modelId;
  int maxLevel = 0;     // nodes below it are expanded
  QDateTime startedAt;
  AnalysisRunState state = AnalysisRunState::running;
  bool complete = false;
  QString digest;
  int level = 0;
  qint64 bytesRead = 0;
  qint64 requests = 0;
  std::optional<ExpansionFailure> failure;
  QString mapId;
  std::optional<QString> sheetId;
  std::optional<QString> language;
  RunLimits limits;
  std::optional<AnalysisStopReason> stopReason;
  std::optional<QDateTime> endedAt;

  // Never fails: a state that names no value reads as failed, an unknown failure as error, an
  // unknown stop reason as none, limits other than integers are dropped, a column of another
  // storage type reads as its empty value.
  static AnalysisRun fromRow(const sql::SqlRow& row);
  bool operator==(const AnalysisRun&) const = default;
};

// The values a copy of a run node replaces; an absent one keeps the node's. The failure is a
// function so that a copy can clear it (one yielding none).
struct RunNodeChanges {
  std::optional<AnalysisNodeStatus> status;
  std::optional<int> attempts;
  std::function<std::optional<ExpansionFailure>()> failure;
  std::optional<QString> leafReason;
  std::optional<int> droppedChildren;
  std::optional<EvidenceStamps> evidenceStamps;
  std::optional<qint64> bytesRead;
  std::optional<QString> mapNodeId;
};

// One analysis_run_nodes row without its run id and position.
struct AnalysisRunNode {
  QString key;
  std::optional<QString> parentKey;  // none for the root
  QString kind;
  QString title;
  QString detail;
  QStringList evidence;
  int level = 0;
  AnalysisNodeStatus status = AnalysisNodeStatus::pending;
  int attempts = 0;
  std::optional<ExpansionFailure> failure;
  QString leafReason;
  int droppedChildren = 0;
  EvidenceStamps evidenceStamps;
  qint64 bytesRead = 0;
  std::optional<QString> mapNodeId;

  // Never fails: an unknown status reads as incomplete (never as pending), an unknown failure as
  // error, evidence that is no list as none, stamps without integer size and modifiedMs are
  // dropped.
  static AnalysisRunNode fromRow(const sql::SqlRow& row);
  // parent_key, kind, title, detail, level, status, attempts, failure, leaf_reason,
  // dropped_children, evidence_json, evidence_stamps_json, bytes_read, map_node_id: the column
  // order of the journal's inserts and updates.
  sql::SqlArgs toRowValues() const;
  // key, parentKey, kind, title, detail, evidence and level never change.
  AnalysisRunNode copyWith(const RunNodeChanges& changes) const;
  // This node with the bytes of `stored` plus `extraBytes`, and the stored stamps and map node id
  // where it has none of its own.
  AnalysisRunNode merge(const std::optional<AnalysisRunNode>& stored, qint64 extraBytes = 0) const;

  bool operator==(const AnalysisRunNode&) const = default;
};

// One journal event; seq is 0 and at none until it is stored (it then takes the time of the write).
struct AnalysisRunEvent {
  qint64 seq = 0;
  QString kind;
  JournalJson payload = JournalJson::object();
  std::optional<QDateTime> at;

  // From "SELECT seq, kind, payload_json, at_ms": a payload that is no readable object is empty.
  static AnalysisRunEvent fromRow(const sql::SqlRow& row);
  // The same from the four columns in that order.
  static AnalysisRunEvent fromValues(const sql::SqlValue& seq, const sql::SqlValue& kind, const sql::SqlValue& payload,
                                     const sql::SqlValue& atMs);
  bool operator==(const AnalysisRunEvent&) const = default;
};

struct AnalysisRunSnapshot {
  AnalysisRun run;
  QList<AnalysisRunNode> nodes;  // in position order
};

// What the run loop hands the journal for one expanded node.
struct ExpansionRecord {
  AnalysisRunNode node;  // with its new state
  QList<AnalysisRunNode> children;
  qint64 bytesRead = 0;
  bool requestMade = false;
};

// The map of a run is gone; told apart from other state errors by its type.
class AnalysisMapGoneError : public StateError {
 public:
  explicit AnalysisMapGoneError(const QString& runId);
};

// Milliseconds since the epoch: the floor of the clock's microseconds divided by 1,000.
qint64 nowMillis();
QDateTime dateTimeOfMillis(qint64 ms);
QDateTime utcDateTimeOfMillis(qint64 ms);

// A node still to be expanded: pending or failed, above the run's depth limit.
bool countsAsOpenNode(const AnalysisRun& run, const AnalysisRunNode& node);
bool isNotReverted(const AnalysisRun& run);

} // namespace corvane
