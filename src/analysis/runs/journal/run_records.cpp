/*
 * Converts runs, run nodes and events from database rows to structs, and nodes back to row values,
 * and holds the small rules that decide which nodes are open and which runs are reverted. Reading
 * is lenient: an unknown or mistyped value falls back to a chosen substitute, so one bad column
 * does not cost the whole row. The fallbacks are picked so that damaged data does not look like
 * work in progress. copyWith and merge return new nodes and leave the original unchanged.
 */
#include "analysis/runs/journal/run_records.h"

#include <chrono>

namespace corvane {

namespace {


// No name means no failure. An unknown name still says that something failed, so it becomes the
// general error instead of none.
std::optional<ExpansionFailure> failureOf(const sql::SqlRow& row) {
  const auto name = optionalTextColumn(row, QStringLiteral("failure"));
  if (!name) return std::nullopt;
  return expansionFailureByName(*name).value_or(ExpansionFailure::error);
}

// None becomes an empty SqlValue and not an empty text, which keeps "no parent" distinct from a
// parent key of "".
sql::SqlValue textOrNull(const std::optional<QString>& text) {
  if (!text) return {};
  return *text;
}

} // namespace

// AnalysisRunNode::fromRow looks for exactly these two field names and drops a stamp that lacks
// one, so both places must change together.
JournalJson EvidenceStamp::toJson() const { return JournalJson{{"size", size}, {"modifiedMs", modifiedMs}}; }

AnalysisMapGoneError::AnalysisMapGoneError(const QString& runId)
    : StateError(QStringLiteral("The map of the analysis run \"%1\" is gone.").arg(runId)) {}

qint64 nowMillis() {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  // Integer division drops the rest: 1,999 microseconds give 1 millisecond. It truncates towards
  // zero, which equals the floor for times from 1970 on.
  return qint64(micros.count() / 1000);
}

QDateTime dateTimeOfMillis(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// Events are read by the thousand; a local time would ask the system for its time zone each
// time. The instant is the same.
QDateTime utcDateTimeOfMillis(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

AnalysisRun AnalysisRun::fromRow(const sql::SqlRow& row) {
  AnalysisRun run;
  run.id = textColumn(row, QStringLiteral("id"));
  run.rootPath = textColumn(row, QStringLiteral("root_path"));
  run.perspective = textColumn(row, QStringLiteral("perspective"));
  run.modelId = textColumn(row, QStringLiteral("model_id"));
  run.digest = textColumn(row, QStringLiteral("digest"));
  run.mapId = textColumn(row, QStringLiteral("map_id"));
  run.maxLevel = int(integerColumn(row, QStringLiteral("max_level")));
  run.level = int(integerColumn(row, QStringLiteral("level")));
  run.bytesRead = integerColumn(row, QStringLiteral("bytes_read"));
  run.requests = integerColumn(row, QStringLiteral("requests"));
  run.startedAt = dateTimeOfMillis(integerColumn(row, QStringLiteral("started_at_ms")));
  // Without a stored integer the end stays none, so a run that has not ended does not get an end
  // time in 1970.
  if (const auto ended = optionalIntegerColumn(row, QStringLiteral("ended_at_ms"))) run.endedAt = dateTimeOfMillis(*ended);
  run.complete = integerColumn(row, QStringLiteral("complete")) != 0;
  // The fallback is failed and not the struct's default of running; otherwise standingOf could
  // report a row with an unreadable state as going or interrupted.
  run.state = enumByNameOrNull(kAnalysisRunStates, optionalTextColumn(row, QStringLiteral("state"))).value_or(AnalysisRunState::failed);
  run.failure = failureOf(row);
  run.stopReason = enumByNameOrNull(kAnalysisStopReasons, optionalTextColumn(row, QStringLiteral("stop_reason")));
  run.sheetId = optionalTextColumn(row, QStringLiteral("sheet_id"));
  run.language = optionalTextColumn(row, QStringLiteral("language"));
  run.limits = integerEntries(decodeJsonMap(row.value(QStringLiteral("limits_json"))));
  return run;
}

AnalysisRunNode AnalysisRunNode::fromRow(const sql::SqlRow& row) {
  AnalysisRunNode node;
  node.key = textColumn(row, QStringLiteral("node_key"));
  node.parentKey = optionalTextColumn(row, QStringLiteral("parent_key"));
  node.kind = textColumn(row, QStringLiteral("kind"));
  node.title = textColumn(row, QStringLiteral("title"));
  node.detail = textColumn(row, QStringLiteral("detail"));
  node.leafReason = textColumn(row, QStringLiteral("leaf_reason"));
  node.mapNodeId = optionalTextColumn(row, QStringLiteral("map_node_id"));
  node.level = int(integerColumn(row, QStringLiteral("level")));
  node.attempts = int(integerColumn(row, QStringLiteral("attempts")));
  node.droppedChildren = int(integerColumn(row, QStringLiteral("dropped_children")));
  node.bytesRead = integerColumn(row, QStringLiteral("bytes_read"));
  // The struct's default of pending would make countsAsOpenNode treat a node with an unreadable
  // status as still to be expanded; incomplete keeps it out.
  node.status =
      enumByNameOrNull(kAnalysisNodeStatuses, optionalTextColumn(row, QStringLiteral("status"))).value_or(AnalysisNodeStatus::incomplete);
  node.failure = failureOf(row);
  if (const auto evidence = readJournalJson(row.value(QStringLiteral("evidence_json"))); evidence && evidence->is_array()) {
    for (const JournalJson& path : *evidence)
      node.evidence << (path.is_string() ? QString::fromStdString(path.get<std::string>()) : QString::fromStdString(path.dump()));
  }
  const JournalJson stamps = decodeJsonMap(row.value(QStringLiteral("evidence_stamps_json")));
  for (const auto& [path, stamp] : stamps.items()) {
    // The presence test must come before the lookups below: operator[] on a const JSON object
    // cannot add a missing key, and asking for one is undefined behaviour.
    if (!stamp.is_object() || !stamp.contains("size") || !stamp.contains("modifiedMs")) continue;
    const auto size = jsonInteger(stamp["size"]);
    const auto modified = jsonInteger(stamp["modifiedMs"]);
    // Both numbers are needed; a stamp with only one readable value is dropped and not filled up
    // with 0.
    if (size && modified) node.evidenceStamps.insert(QString::fromStdString(path), {*size, *modified});
  }
  return node;
}

sql::SqlArgs AnalysisRunNode::toRowValues() const {
  JournalJson paths = JournalJson::array();
  for (const QString& path : evidence) paths.push_back(path.toStdString());
  // Without stamps the column gets an empty value, whereas empty evidence is still written as an
  // empty JSON list.
  sql::SqlValue stamps;
  if (!evidenceStamps.isEmpty()) {
    JournalJson object = JournalJson::object();
    for (auto it = evidenceStamps.constBegin(); it != evidenceStamps.constEnd(); ++it) object[it.key().toStdString()] = it->toJson();
    stamps = journalJsonText(object);
  }
  // These values carry no column names and are matched by position, so inserting or moving one
  // shifts the columns after it.
  return {textOrNull(parentKey),
          kind,
          title,
          detail,
          qint64(level),
          enumName(status),
          qint64(attempts),
          failure ? sql::SqlValue(enumName(*failure)) : sql::SqlValue(),
          leafReason,
          qint64(droppedChildren),
          journalJsonText(paths),
          stamps,
          bytesRead,
          textOrNull(mapNodeId)};
}

AnalysisRunNode AnalysisRunNode::copyWith(const RunNodeChanges& changes) const {
  AnalysisRunNode copy = *this;
  if (changes.status) copy.status = *changes.status;
  if (changes.attempts) copy.attempts = *changes.attempts;
  // This asks whether a function was given, not what it yields: a function that yields none clears
  // the failure, and no function keeps it.
  if (changes.failure) copy.failure = changes.failure();
  if (changes.leafReason) copy.leafReason = *changes.leafReason;
  if (changes.droppedChildren) copy.droppedChildren = *changes.droppedChildren;
  if (changes.evidenceStamps) copy.evidenceStamps = *changes.evidenceStamps;
  if (changes.bytesRead) copy.bytesRead = *changes.bytesRead;
  // Unlike the failure, the map node id can be replaced here but not cleared, because none means
  // keep.
  if (changes.mapNodeId) copy.mapNodeId = *changes.mapNodeId;
  return copy;
}

AnalysisRunNode AnalysisRunNode::merge(const std::optional<AnalysisRunNode>& stored, qint64 extraBytes) const {
  AnalysisRunNode merged = *this;
  // The node's own bytesRead is not part of the sum. With 500 stored and 120 extra the result is
  // 620; with nothing stored it is 120.
  merged.bytesRead = extraBytes + (stored ? stored->bytesRead : 0);
  // Stamps are taken over as a whole and only when this node has none; the two sets are not mixed
  // per file.
  if (merged.evidenceStamps.isEmpty() && stored) merged.evidenceStamps = stored->evidenceStamps;
  if (!merged.mapNodeId && stored) merged.mapNodeId = stored->mapNodeId;
  return merged;
}

AnalysisRunEvent AnalysisRunEvent::fromRow(const sql::SqlRow& row) {
  return fromValues(row.value(QStringLiteral("seq")), row.value(QStringLiteral("kind")), row.value(QStringLiteral("payload_json")),
                    row.value(QStringLiteral("at_ms")));
}

AnalysisRunEvent AnalysisRunEvent::fromValues(const sql::SqlValue& seq, const sql::SqlValue& kind, const sql::SqlValue& payload,
                                              const sql::SqlValue& atMs) {
  AnalysisRunEvent event;
  if (const auto* number = std::get_if<qint64>(&seq)) event.seq = *number;
  if (const auto* text = std::get_if<QString>(&kind)) event.kind = *text;
  event.payload = decodeJsonMap(payload);
  const auto* at = std::get_if<qint64>(&atMs);
  // A time that is not an integer becomes the epoch and not none, so an event read from a row has
  // `at` set, unlike a newly built one.
  event.at = utcDateTimeOfMillis(at ? *at : 0);
  return event;
}

bool countsAsOpenNode(const AnalysisRun& run, const AnalysisRunNode& node) {
  // Failed nodes count too, as they can be tried again. With a maxLevel of 3, a failed node at
  // level 2 is open, while a pending one at level 3 is not, because nodes at the limit are not
  // expanded.
  return (node.status == AnalysisNodeStatus::pending || node.status == AnalysisNodeStatus::failed) && node.level < run.maxLevel;
}

bool isNotReverted(const AnalysisRun& run) { return run.state != AnalysisRunState::reverted; }

} // namespace corvane
