// Rows the journal did not write the way it writes them (older versions, a damaged file) are
// still read: every damaged value reads as its documented empty value, and nothing fails.
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/run_readings.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Each test starts from one sound run, overwrites single columns with bad values, and reads the
// run back through the journal's ordinary readers.
class JournalDamageTest : public JournalFixture {
 protected:
  void SetUp() override {
    createRun("r1");
    // Gives the run a child besides its root, so the node tests go over more than one row.
    journal.recordExpansion("r1", {rootNode(), {childOf("root", "a", 1)}, 0, true});
  }
  // There is no WHERE clause, so every row of the table gets the value. Table and column are
  // pasted into the statement, while the value is bound and so can be a text, a number or a blob.
  void damage(const QString& table, const QString& column, const sql::SqlValue& stored) {
    db().execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column), {stored});
  }
};

// Well-formed arrays inside one another: nested(2) is "[[]]".
QString nested(int depth) { return QString(depth, u'[') + QString(depth, u']'); }

TEST_F(JournalDamageTest, RunColumns) {
  damage("analysis_runs", "limits_json", QStringLiteral("{"));
  damage("analysis_runs", "max_level", QStringLiteral("three"));
  const AnalysisRun run = *journal.runById("r1");
  EXPECT_TRUE(run.limits.isEmpty());
  EXPECT_EQ(run.maxLevel, 0);
  // This text is valid JSON and fails only by its depth, which must give empty limits and not
  // exhaust the stack.
  damage("analysis_runs", "limits_json", QStringLiteral(R"({"a":)") + nested(100'000) + u'}');
  EXPECT_TRUE(journal.runById("r1")->limits.isEmpty());
  damage("analysis_runs", "limits_json", QByteArray("{\"a\":1}"));  // a blob, not a text
  EXPECT_TRUE(journal.runById("r1")->limits.isEmpty());
  EXPECT_EQ(readRunSummary(store, current, "m1", std::nullopt)->openNodeCount, 0);
}

TEST_F(JournalDamageTest, NodeColumns) {
  // Both JSON columns get well-formed text of the wrong shape: an object for the list of evidence,
  // an array for the stamps.
  damage("analysis_run_nodes", "evidence_json", QStringLiteral("{}"));
  damage("analysis_run_nodes", "evidence_stamps_json", QStringLiteral("[]"));
  damage("analysis_run_nodes", "status", qint64(1));
  const AnalysisRunSnapshot snapshot = *journal.readRun("r1");
  for (const AnalysisRunNode& node : snapshot.nodes) {
    EXPECT_TRUE(node.evidence.isEmpty());
    EXPECT_TRUE(node.evidenceStamps.isEmpty());
    EXPECT_EQ(node.status, AnalysisNodeStatus::incomplete);
  }
  // Too deep, so the whole list reads as empty. The next text is 255 levels inside one more array,
  // which makes a list with a single entry.
  damage("analysis_run_nodes", "evidence_json", nested(100'000));
  EXPECT_TRUE(journal.readRun("r1")->nodes.first().evidence.isEmpty());
  damage("analysis_run_nodes", "evidence_json", QStringLiteral("[") + nested(255) + u']');
  EXPECT_EQ(journal.readRun("r1")->nodes.first().evidence.size(), 1);  // 256 deep is still read
}

TEST_F(JournalDamageTest, EventPayloads) {
  journal.appendEvents("r1", {bannerDismissedEvent()});
  const QString big = QStringLiteral(R"({"text":")") + QString(5 * 1024 * 1024, u'x') + QStringLiteral(R"("})");
  // The big text comes last because the check after the loop reads what the final round left in
  // the table.
  for (const sql::SqlValue& payload : {sql::SqlValue(QStringLiteral("[]")), sql::SqlValue(QStringLiteral("{")),
                                       sql::SqlValue(nested(100'000)), sql::SqlValue(qint64(3)), sql::SqlValue(big)}) {
    damage("analysis_run_events", "payload_json", payload);
    const QList<AnalysisRunEvent> events = journal.eventsOf("r1");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().kind, run_event_kind::bannerDismissed);
    EXPECT_TRUE(events.first().payload.is_object());
    // The dismissal follows from the event's kind alone, so it survives every unreadable payload.
    EXPECT_TRUE(readRunSummary(store, current, "m1", std::nullopt)->bannerDismissed);
  }
  EXPECT_EQ(journal.eventsOf("r1").first().payload["text"].get<std::string>().size(), 5u * 1024 * 1024);
}

} // namespace
} // namespace corvane::test
