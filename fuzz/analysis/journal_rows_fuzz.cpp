// What the journal reads back may have been written by an older version or damaged on disk:
// the first line is read as a stored field hash text, the rest as every JSON column of a run,
// a run node and an event, which the change summary then folds, and by the compact reader,
// whose value must be the JSON library's. The summary folded straight from the stored text must
// be the one folded from the events read. Nothing may fail, and what is read must survive being
// written and read again.
#include "analysis/engine/hashes/field_hashes.h"
#include "app/log/ordered_json_reader.h"
#include "analysis/runs/journal/compact_json.h"
#include "analysis/runs/journal/compact_tape.h"
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/run_records.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool isHash(const std::optional<QString>& hash) {
  if (!hash) return true;
  if (hash->size() != 8) return false;
  for (const QChar c : *hash)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  const QString firstLine = text.section(u'\n', 0, 0);
  const QString rest = text.section(u'\n', 1);

  const FieldHashes hashes = FieldHashes::parse(firstLine);
  if (!isHash(hashes.t) || !isHash(hashes.d) || !isHash(hashes.n) || !isHash(hashes.p)) __builtin_trap();
  if (FieldHashes::parse(hashes.format()) != hashes) __builtin_trap();

  // The compact reading agrees with the library wherever it reads anything.
  if (const auto compact = readCompactJson(rest)) {
    const QByteArray utf8 = rest.toUtf8();
    const auto library = tryParseOrderedJson(std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!library || !(*library == *compact) || library->dump() != compact->dump()) __builtin_trap();
  }

  // The JSON columns hold the text, or (for odd sizes) the same bytes as a blob.
  const sql::SqlValue column = size % 2 ? sql::SqlValue(rest.toUtf8()) : sql::SqlValue(rest);
  const sql::SqlRow runRow{{"id", QStringLiteral("r")},        {"state", firstLine},         {"failure", firstLine},
                           {"stop_reason", firstLine},         {"limits_json", column},      {"max_level", rest},
                           {"started_at_ms", qint64(size)},    {"ended_at_ms", column}};
  (void)AnalysisRun::fromRow(runRow);

  const sql::SqlRow nodeRow{{"node_key", firstLine},     {"status", firstLine},         {"failure", firstLine},
                            {"evidence_json", column},   {"evidence_stamps_json", column}, {"level", column}};
  const AnalysisRunNode node = AnalysisRunNode::fromRow(nodeRow);
  sql::SqlRow written{{"node_key", node.key}};
  const char* columns[] = {"parent_key",    "kind",    "title",       "detail",           "level",
                           "status",        "attempts", "failure",    "leaf_reason",      "dropped_children",
                           "evidence_json", "evidence_stamps_json", "bytes_read", "map_node_id"};
  const sql::SqlArgs values = node.toRowValues();
  for (qsizetype i = 0; i < values.size(); ++i) written.insert(columns[i], values[i]);
  if (!(AnalysisRunNode::fromRow(written) == node)) __builtin_trap();

  // The stored bytes after the first line: the tape reads nothing whose decoded text the compact
  // reader refuses.
  const size_t newline = bytes.find('\n');
  const size_t restStart = newline == std::string_view::npos ? size : newline + 1;
  const QByteArrayView restBytes(bytes.data() + restStart, qsizetype(size - restStart));
  const QString restRead = QString::fromUtf8(restBytes);
  CompactTape tape;
  if (tape.read(restBytes) && !readCompactJson(restRead)) __builtin_trap();
  const std::optional<QByteArrayView> storedPayload = size % 2 ? std::nullopt : std::optional<QByteArrayView>(restBytes);
  const sql::SqlValue readPayload = size % 2 ? sql::SqlValue(rest.toUtf8()) : sql::SqlValue(restRead);

  QList<AnalysisRunEvent> events;
  QList<AnalysisRunEvent> storedEvents;  // as the journal reads them from the stored bytes
  RunChangeFold stored;
  for (const QString& kind : {run_event_kind::nodesAdded, run_event_kind::nodeUpdated, run_event_kind::nodeMoved,
                              run_event_kind::marked, run_event_kind::reanalysis, firstLine}) {
    AnalysisRunEvent event = AnalysisRunEvent::fromRow({{"seq", qint64(events.size())}, {"kind", kind}, {"payload_json", column}});
    if (!event.payload.is_object()) __builtin_trap();
    events << event << event;
    const AnalysisRunEvent storedEvent = AnalysisRunEvent::fromRow({{"kind", kind}, {"payload_json", readPayload}});
    storedEvents << storedEvent << storedEvent;
    const QByteArray kindBytes = kind.toUtf8();
    stored.foldStored(kindBytes, storedPayload);
    stored.foldStored(kindBytes, storedPayload);
  }
  const RunChangeSummary summary = RunChangeSummary::fromEvents(events);
  if (!(stored.summary() == RunChangeSummary::fromEvents(storedEvents))) __builtin_trap();
  for (auto it = summary.addedNodes.cbegin(); it != summary.addedNodes.cend(); ++it)
    if (it.key() != it->nodeId) __builtin_trap();
  return 0;
}
