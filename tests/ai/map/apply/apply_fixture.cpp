/*
 * Prepares the map, sheets and nodes that the apply tests edit, and wraps the calls they share. A
 * test applies edits to get a result, pushes that result as a batch, and then compares row
 * snapshots or reads the log lines added since it last asked.
 */
#include "apply_fixture.h"

#include "support/await_task.h"
#include "support/captured_log.h"

#include "storage/store/maps/stamped_upserts.h"

#include <algorithm>

namespace corvane::test {

ApplyFixture::ApplyFixture() {
  store.upsertNodes({node("abcdefgh-1", "r", 200, 180).toRow(), node("abcdefgh-2", "r", 200, 300).toRow()});
  MapRelation uses = relation("uses", "a", "b");
  uses.label = QStringLiteral("uses");
  store::upsertStamped(db(), QList<schema::EdgesCompanion>{uses.toRow()});
  store::upsertStamped(db(), QList<schema::SheetsCompanion>{MapSheet{"s2", "m", "Second", "s2root", 1}.toRow()});
  store.upsertNodes({node("s2root", std::nullopt, 0, 0, "m", "s2").toRow(), node("s2kid", "s2root", 200, 0, "m", "s2").toRow()});
  insertMap("other", "os", {node("o1", std::nullopt, 0, 0, "other", "os")});
  // The rows above were written straight to storage, so the document of "m" is dropped before a
  // test reads it.
  documents.invalidate("m");
  // Moves the log mark past what the setup logged, so a test's first call returns only its own
  // lines.
  newApplyLines();
}

MapEdit edit(MapEditAction action) {
  MapEdit made;
  made.action = action;
  return made;
}

MapEditsApplyResult ApplyFixture::apply(const MapEdits& edits, const MapEditsApplyOptions& options,
                                        const std::optional<QSet<QString>>& toolPapers) {
  return applyMapEdits(store, edits, toolPapers, document(), measurer, "model-x", "s", options);
}

// Waits for the push to finish, so the caller can check the rows at once. Without a history a null
// pointer is passed in its place.
std::shared_ptr<AiEditBatch> ApplyFixture::push(MapEditsApplyResult result, bool withHistory) {
  return awaitTask(pushAiBatch(store, histories.queue("m"), withHistory ? &history() : nullptr, "AI changes",
                               std::move(result)));
}

QStringList ApplyFixture::snapshot() { return editedRowsSnapshot(db()); }

// Reads from where the last call stopped, then moves the mark to the end, so a line is returned
// once. Text before "[apply]" is cut off.
QStringList ApplyFixture::newApplyLines() {
  const QString log = capturedLog();
  const QString fresh = log.mid(logSeen_);
  logSeen_ = log.size();
  QStringList lines;
  for (const QString& line : fresh.split('\n')) {
    const qsizetype at = line.indexOf("[apply]");
    if (at >= 0) lines << line.mid(at);
  }
  return lines;
}

} // namespace corvane::test
