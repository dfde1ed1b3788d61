/*
 * Passes one run's journal writes through guard, which turns a vanished map into a false result
 * and a disabled writer. Nodes are first completed by filledIn with what the engine's hooks know.
 */
#include "analysis/engine/run/run_node_writer.h"

#include "app/log/errors.h"
#include "storage/store/app_database.h"

#include <utility>

namespace corvane {

RunNodeWriter::RunNodeWriter(AppDatabase& database, AnalysisJournal& journal, QString runId, QString mapId,
                             RunNodeWriterHooks hooks)
    : database_(database), journal_(journal), runId_(std::move(runId)), mapId_(std::move(mapId)), hooks_(std::move(hooks)) {}

bool RunNodeWriter::mapRowExists() const {
  return !database_.connection().selectRows(QStringLiteral("SELECT 1 FROM maps WHERE id = ?"), {mapId_}).isEmpty();
}

// The flag is set before the hook runs, so a hook that calls back into the writer finds it
// disabled, and the hook can't run twice.
void RunNodeWriter::disable() {
  if (disabled_) return;
  disabled_ = true;
  if (hooks_.onMapGone) hooks_.onMapGone();
}

// The map is not checked up front; its row is looked up only after a StateError. If the row still
// exists, the error has another cause and is thrown on.
bool RunNodeWriter::guard(const std::function<void()>& write) {
  if (disabled_) return false;
  try {
    write();
    return true;
  } catch (const AnalysisMapGoneError&) {
    disable();
    return false;
  } catch (const StateError&) {
    // Asked at the moment of the failure: a map deleted between the check and the write.
    if (mapRowExists()) throw;
    disable();
    return false;
  }
}

// Fills gaps only: a map node id or stamps already on the node are kept, and an unset hook is
// skipped.
AnalysisRunNode RunNodeWriter::filledIn(AnalysisRunNode node) const {
  if (!node.mapNodeId && hooks_.mapNodeIdOf) node.mapNodeId = hooks_.mapNodeIdOf(node.key);
  if (node.evidenceStamps.isEmpty() && hooks_.stampsOf) node.evidenceStamps = hooks_.stampsOf(node.key);
  return node;
}

bool RunNodeWriter::insertRun(const AnalysisRun& run, AnalysisRunNode root) {
  const AnalysisRunNode filled = filledIn(std::move(root));
  return guard([&] { journal_.createRun(run, filled); });
}

bool RunNodeWriter::deleteRun() {
  return guard([&] { journal_.deleteRun(runId_); });
}

bool RunNodeWriter::restartRun(int maxLevel) {
  return guard([&] { journal_.restartRun(runId_, maxLevel); });
}

// None can mean that the map is gone or that the journal had no such run; disabled() tells whether
// the writer has stopped.
std::optional<AnalysisRunSnapshot> RunNodeWriter::readRun() {
  std::optional<AnalysisRunSnapshot> snapshot;
  guard([&] { snapshot = journal_.readRun(runId_); });
  return snapshot;
}

bool RunNodeWriter::recordExpansion(ExpansionRecord expansion) {
  // Completed before the guard, so the node and its children reach the journal in a single call
  // with their ids and stamps in place.
  expansion.node = filledIn(std::move(expansion.node));
  for (AnalysisRunNode& child : expansion.children) child = filledIn(std::move(child));
  return guard([&] { journal_.recordExpansion(runId_, expansion); });
}

bool RunNodeWriter::recordDigest(const QString& digest, qint64 bytesRead) {
  return guard([&] { journal_.recordDigest(runId_, digest, bytesRead); });
}

bool RunNodeWriter::endRun(AnalysisRunState state, bool complete, std::optional<ExpansionFailure> failure) {
  return guard([&] { journal_.endRun(runId_, state, complete, failure); });
}

bool RunNodeWriter::setStopReason(AnalysisStopReason reason) {
  return guard([&] { journal_.setStopReason(runId_, reason); });
}

bool RunNodeWriter::appendEvents(const QList<AnalysisRunEvent>& events) {
  // An empty list never touches the journal, so true here says only that the writer is not
  // disabled, not that the map still exists.
  if (events.isEmpty()) return !disabled_;
  return guard([&] { journal_.appendEvents(runId_, events); });
}

} // namespace corvane
