#pragma once

#include "commands_fixture.h"

#include "ai/map/apply/ai_batch_push.h"
#include "ai/map/apply/map_edits_apply.h"
#include "row_snapshot.h"

namespace corvane::test {

// The commands fixture's map "m" (sheet "s": r with a and b, a with a1; relation "uses" from a to
// b) plus nodes "abcdefgh-1" and "abcdefgh-2" under r, a second sheet "s2" with root "s2root" and
// its child "s2kid", and a map "other" with the node "o1".
class ApplyFixture : public CommandsFixture {
 public:
  // For the checks of table cases, which run outside the fixture.
  using CommandsFixture::stored;
  using MapStoreFixture::count;
  using MapStoreFixture::db;
  using MapStoreFixture::value;

 protected:
  ApplyFixture();

  MapEditsApplyResult apply(const MapEdits& edits, const MapEditsApplyOptions& options = {},
                            const std::optional<QSet<QString>>& toolPapers = std::nullopt);
  // Pushes the result on the map's history with its rows; the batch, or null when not saved.
  std::shared_ptr<AiEditBatch> push(MapEditsApplyResult result, bool withHistory = true);
  // Every row of nodes, edges and ai_contributions without the revision columns, sorted.
  QStringList snapshot();
  NodeMeasurer measurer;

 public:
  // The "[apply]" lines logged since the last call, message and fields.
  QStringList newApplyLines();

 private:
  qsizetype logSeen_ = 0;
};

MapEdit edit(MapEditAction action);

} // namespace corvane::test
