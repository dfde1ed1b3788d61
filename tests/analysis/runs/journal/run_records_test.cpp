/*
 * Checks how journal rows turn into run and node records and back, and how node records are copied
 * and merged, without opening a database. Two base rows feed the tests: the reading tests replace
 * one column of a fresh copy and look at the record that comes out, while the round-trip, copy and
 * merge tests start from the node read out of its base row. Reading is lenient: an unknown name or
 * malformed JSON in a column still gives a record, with a substitute or an empty value in that
 * place. The expected numbers lean on the base rows, so a value changed there has to be followed
 * through the tests.
 */
#include "analysis/runs/journal/run_records.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The start time ends in 123 ms, so a reader that kept whole seconds would fail the first case.
// State, failure and stop reason are filled in together, which lets a case garble or blank one of
// them and see that column's own substitute.
sql::SqlRow runRow() {
  return {{"id", QStringLiteral("r1")},
          {"map_id", QStringLiteral("m1")},
          {"sheet_id", QStringLiteral("s1")},
          {"root_path", QStringLiteral("/p")},
          {"perspective", QStringLiteral("features")},
          {"model_id", QStringLiteral("qwen")},
          {"language", QStringLiteral("de")},
          {"max_level", qint64(3)},
          {"limits_json", QStringLiteral(R"({"maxAttempts":2})")},
          {"state", QStringLiteral("stopped")},
          {"complete", qint64(0)},
          {"failure", QStringLiteral("timeout")},
          {"stop_reason", QStringLiteral("timeLimit")},
          {"digest", QStringLiteral("digest")},
          {"level", qint64(2)},
          {"bytes_read", qint64(1234)},
          {"requests", qint64(7)},
          {"node_count", qint64(9)},
          {"started_at_ms", qint64(1'700'000'000'123)},
          {"updated_at_ms", qint64(1'700'000'000'999)},
          {"ended_at_ms", qint64(1'700'000'100'000)}};
}

// The merge test adds to the 99 bytes here and falls back on the stamps and the map node id, so
// these three columns also fix what it expects.
sql::SqlRow nodeRow() {
  return {{"run_id", QStringLiteral("r1")},
          {"node_key", QStringLiteral("layer.a")},
          {"position", qint64(1)},
          {"parent_key", QStringLiteral("root")},
          {"kind", QStringLiteral("layer")},
          {"title", QStringLiteral("A")},
          {"detail", QStringLiteral("The a layer")},
          {"level", qint64(1)},
          {"status", QStringLiteral("failed")},
          {"attempts", qint64(2)},
          {"failure", QStringLiteral("rejected")},
          {"leaf_reason", QString()},
          {"dropped_children", qint64(3)},
          {"evidence_json", QStringLiteral(R"(["src/a.ts","src/b.ts"])")},
          {"evidence_stamps_json", QStringLiteral(R"({"src/a.ts":{"size":10,"modifiedMs":5}})")},
          {"bytes_read", qint64(99)},
          {"map_node_id", QStringLiteral("n7")}};
}

TEST(RunRecordsTest, RunRowsBecomeRecords) {
  // A case overwrites `column` with `stored` and runs `check` on the record read from the row; an
  // empty `stored` leaves the column without a value.
  struct Case {
    const char* name;
    const char* column;
    sql::SqlValue stored;
    std::function<void(const AnalysisRun&)> check;
  };
  // An unknown state reads as failed and an unknown failure as error, but an unknown stop reason
  // reads as none. A complete column of 5 is true, so the flag is not compared with 1. Of the
  // mixed limits just the integers 2 and -4 survive: 49152.5 has a fraction, 2.0 is written as
  // one, "2" is text, and 18446744073709551615 lies beyond 9223372036854775807, the largest signed
  // 64-bit value.
  const Case cases[] = {
      {"as written", "state", QStringLiteral("stopped"),
       [](const AnalysisRun& run) {
         // This case stores the state the row already holds, so the checks see the base row
         // unchanged.
         EXPECT_EQ(run.state, AnalysisRunState::stopped);
         EXPECT_EQ(run.failure, ExpansionFailure::timeout);
         EXPECT_EQ(run.stopReason, AnalysisStopReason::timeLimit);
         EXPECT_EQ(run.startedAt.toMSecsSinceEpoch(), 1'700'000'000'123);
         EXPECT_EQ(run.endedAt->toMSecsSinceEpoch(), 1'700'000'100'000);
         // The outer parentheses keep the macro from splitting its arguments at the comma inside
         // the braces.
         EXPECT_EQ(run.limits, (RunLimits{{"maxAttempts", 2}}));
       }},
      {"unknown state", "state", QStringLiteral("paused"), [](const AnalysisRun& run) { EXPECT_EQ(run.state, AnalysisRunState::failed); }},
      {"unknown failure", "failure", QStringLiteral("meltdown"),
       [](const AnalysisRun& run) { EXPECT_EQ(run.failure, ExpansionFailure::error); }},
      {"no failure", "failure", {}, [](const AnalysisRun& run) { EXPECT_EQ(run.failure, std::nullopt); }},
      {"unknown stop reason", "stop_reason", QStringLiteral("moonLimit"),
       [](const AnalysisRun& run) { EXPECT_EQ(run.stopReason, std::nullopt); }},
      {"still going", "ended_at_ms", {}, [](const AnalysisRun& run) { EXPECT_EQ(run.endedAt, std::nullopt); }},
      {"complete", "complete", qint64(5), [](const AnalysisRun& run) { EXPECT_TRUE(run.complete); }},
      {"mixed limits", "limits_json",
       QStringLiteral(R"({"maxAttempts":2,"label":"x","readBudgetBytes":49152.5,"whole":2.0,"text":"2",)"
                      R"("huge":18446744073709551615,"past":99999999999999999999,"negative":-4})"),
       [](const AnalysisRun& run) { EXPECT_EQ(run.limits, (RunLimits{{"maxAttempts", 2}, {"negative", -4}})); }},
      {"limits no object", "limits_json", QStringLiteral("[1,2]"), [](const AnalysisRun& run) { EXPECT_TRUE(run.limits.isEmpty()); }},
      {"no sheet", "sheet_id", {}, [](const AnalysisRun& run) { EXPECT_EQ(run.sheetId, std::nullopt); }},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas, so a failure reports a line there; the trace adds which case
    // was being read.
    SCOPED_TRACE(c.name);
    // Built anew for each case, so that a replaced column does not carry over into the next one.
    sql::SqlRow row = runRow();
    row.insert(c.column, c.stored);
    c.check(AnalysisRun::fromRow(row));
  }
}

TEST(RunRecordsTest, NodeRowsBecomeRecords) {
  struct Case {
    const char* name;
    const char* column;
    sql::SqlValue stored;
    std::function<void(const AnalysisRunNode&)> check;
  };
  // An unknown status reads as incomplete, so the node counts as unfinished rather than failed.
  // Evidence must be a JSON array, whose number 1 becomes the text "1"; an object or plain text
  // gives an empty list. A stamp needs both numbers: of the four files, b.c has its size as text,
  // c.c lacks the time and d.c is no object, which leaves a.c. Bad stamps are dropped one by one,
  // without losing the good one.
  const Case cases[] = {
      {"as written", "status", QStringLiteral("failed"),
       [](const AnalysisRunNode& node) {
         EXPECT_EQ(node.status, AnalysisNodeStatus::failed);
         EXPECT_EQ(node.failure, ExpansionFailure::rejected);
         EXPECT_EQ(node.evidence, QStringList({"src/a.ts", "src/b.ts"}));
         // A stamp holds the size first and then the modification time, so {10, 5} is 10 bytes at
         // 5 ms.
         EXPECT_EQ(node.evidenceStamps, (EvidenceStamps{{"src/a.ts", {10, 5}}}));
         EXPECT_EQ(node.mapNodeId, "n7");
       }},
      {"unknown status", "status", QStringLiteral("sleeping"),
       [](const AnalysisRunNode& node) { EXPECT_EQ(node.status, AnalysisNodeStatus::incomplete); }},
      {"unknown failure", "failure", QStringLiteral("x"), [](const AnalysisRunNode& node) { EXPECT_EQ(node.failure, ExpansionFailure::error); }},
      {"evidence of a number and a text", "evidence_json", QStringLiteral(R"([1,"a/b.c"])"),
       [](const AnalysisRunNode& node) { EXPECT_EQ(node.evidence, QStringList({"1", "a/b.c"})); }},
      {"evidence object", "evidence_json", QStringLiteral(R"({"a":1})"), [](const AnalysisRunNode& node) { EXPECT_TRUE(node.evidence.isEmpty()); }},
      {"evidence not json", "evidence_json", QStringLiteral("src/a.ts"), [](const AnalysisRunNode& node) { EXPECT_TRUE(node.evidence.isEmpty()); }},
      {"a stamp with a text size", "evidence_stamps_json",
       QStringLiteral(R"({"a.c":{"size":10,"modifiedMs":5},"b.c":{"size":"10","modifiedMs":5},"c.c":{"size":10},"d.c":7})"),
       [](const AnalysisRunNode& node) { EXPECT_EQ(node.evidenceStamps, (EvidenceStamps{{"a.c", {10, 5}}})); }},
      {"no stamps", "evidence_stamps_json", {}, [](const AnalysisRunNode& node) { EXPECT_TRUE(node.evidenceStamps.isEmpty()); }},
      {"the root", "parent_key", {}, [](const AnalysisRunNode& node) { EXPECT_EQ(node.parentKey, std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sql::SqlRow row = nodeRow();
    row.insert(c.column, c.stored);
    c.check(AnalysisRunNode::fromRow(row));
  }
}

// The 14 values in their columns, as the journal binds them after run_id, node_key and position.
sql::SqlRow rowOfValues(const AnalysisRunNode& node) {
  // The names must stand in the order in which toRowValues gives its values, since the two are
  // paired by index alone. A column moved in one place and not in the other would put values under
  // the wrong names.
  static const char* columns[] = {"parent_key", "kind",     "title",            "detail",        "level",
                                  "status",     "attempts", "failure",          "leaf_reason",   "dropped_children",
                                  "evidence_json", "evidence_stamps_json", "bytes_read", "map_node_id"};
  const sql::SqlArgs values = node.toRowValues();
  EXPECT_EQ(values.size(), 14);
  // The key is not among the row values, so it is added here; the run id and position stay out of
  // the row.
  sql::SqlRow row{{"node_key", node.key}};
  for (qsizetype i = 0; i < values.size(); ++i) row.insert(columns[i], values[i]);
  return row;
}

TEST(RunRecordsTest, ANodeKeepsItsValuesThroughItsRow) {
  const AnalysisRunNode read = AnalysisRunNode::fromRow(nodeRow());
  // The rebuilt row has no run_id and no position, yet the nodes compare equal, so neither column
  // takes part in the comparison.
  EXPECT_EQ(AnalysisRunNode::fromRow(rowOfValues(read)), read);
  // A node with nothing but key and kind set shows that the defaults survive too. Empty evidence
  // is written as the array "[]", whereas empty stamps and an absent failure are written as null;
  // each has to read back as empty.
  AnalysisRunNode bare;
  bare.key = "root";
  bare.kind = "system";
  const sql::SqlRow row = rowOfValues(bare);
  EXPECT_TRUE(sql::isNull(row["evidence_stamps_json"]));
  EXPECT_EQ(row["evidence_json"], sql::SqlValue(QStringLiteral("[]")));
  EXPECT_TRUE(sql::isNull(row["failure"]));
  EXPECT_EQ(AnalysisRunNode::fromRow(row), bare);
}

TEST(RunRecordsTest, CopyWithReplacesWhatItIsGivenAndCanClearTheFailure) {
  const AnalysisRunNode node = AnalysisRunNode::fromRow(nodeRow());
  EXPECT_EQ(node.copyWith({}), node);
  // A new status does not touch the failure: a field left out of the replacements keeps its value.
  EXPECT_EQ(node.copyWith({.status = AnalysisNodeStatus::expanded}).failure, ExpansionFailure::rejected);
  // The failure is handed over as a function, which tells "leave it" (no function) from "clear it"
  // (a function that returns nothing).
  EXPECT_EQ(node.copyWith({.failure = [] { return std::optional<ExpansionFailure>(); }}).failure, std::nullopt);
  const AnalysisRunNode copy = node.copyWith({.attempts = 4, .leafReason = "done", .bytesRead = 1, .mapNodeId = "n9"});
  EXPECT_EQ(copy.attempts, 4);
  EXPECT_EQ(copy.leafReason, "done");
  EXPECT_EQ(copy.mapNodeId, "n9");
  EXPECT_EQ(copy.key, node.key);
  EXPECT_EQ(copy.evidence, node.evidence);
}

// The total is the stored bytes plus the second argument, 99 + 11 = 110; the 5 bytes the fresh
// node carries are not counted. Stamps and map node id come from the stored node just where the
// fresh one has none, as `own` shows by keeping its own.
TEST(RunRecordsTest, MergeTakesStoredBytesStampsAndId) {
  const AnalysisRunNode stored = AnalysisRunNode::fromRow(nodeRow());
  AnalysisRunNode fresh = stored.copyWith({.evidenceStamps = EvidenceStamps{}, .bytesRead = 5});
  // Reset on the copy directly, because leaving the id out of copyWith would keep "n7".
  fresh.mapNodeId.reset();
  const AnalysisRunNode merged = fresh.merge(stored, 11);
  EXPECT_EQ(merged.bytesRead, 110);
  EXPECT_EQ(merged.mapNodeId, "n7");
  EXPECT_EQ(merged.evidenceStamps, stored.evidenceStamps);
  // With no stored node and no second argument the sum is 0, although the fresh node itself says
  // 5.
  EXPECT_EQ(fresh.merge(std::nullopt).bytesRead, 0);
  const AnalysisRunNode own = stored.copyWith({.evidenceStamps = EvidenceStamps{{"x", {1, 2}}}, .mapNodeId = "n8"});
  EXPECT_EQ(own.merge(stored).evidenceStamps, (EvidenceStamps{{"x", {1, 2}}}));
  EXPECT_EQ(own.merge(stored).mapNodeId, "n8");
}

// enumText puts the type name before the value, while the lookup takes the bare value name, so the
// text of the one is not input for the other. A missing or unmatched name gives null rather than a
// default.
TEST(RunRecordsTest, EnumerationsByName) {
  EXPECT_EQ(enumText(AnalysisRunState::reverted), "AnalysisRunState.reverted");
  EXPECT_EQ(enumByNameOrNull(kAnalysisNodeStatuses, QStringLiteral("beyondDepth")), AnalysisNodeStatus::beyondDepth);
  EXPECT_EQ(enumByNameOrNull(kAnalysisNodeStatuses, std::nullopt), std::nullopt);
  EXPECT_EQ(enumByNameOrNull(kAnalysisStopReasons, QStringLiteral("SizeLimit")), std::nullopt);
}

} // namespace
} // namespace corvane
