#pragma once

#include "analysis/engine/run/expansion_writer.h"
#include "commands_fixture.h"
#include "merge_nodes.h"

namespace corvane::test {

inline const QString kRunAt = QStringLiteral("2027-01-01T00:00:00.000Z");

// Map "c" whose sheet "sc" holds only the lens root "R" (key "root"), the way a run starts.
class RunMapFixture : public CommandsFixture {
 protected:
  RunMapFixture() {
    MapNode root = sheetNode("R", std::nullopt, "shop — Architecture", {{analysis_attribute::key, "root"}});
    root.mapId = "c";
    root.sheetId = "sc";
    insertMap("c", "sc", {root});
  }

  static ExpansionWriterContext writerContext(const QString& runId) {
    return {.mapId = "c", .sheetId = "sc", .rootNodeId = "R", .runId = runId, .runAt = kRunAt, .projectName = "shop",
            .modelName = "Qwen 3 (8B)", .lens = lensInfo(AnalysisLens::architecture)};
  }
};

} // namespace corvane::test
