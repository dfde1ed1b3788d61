/*
 * Checks how a run's events fold into one summary of what the run changed: nodes and edges added,
 * nodes updated, moved or marked, and what a reanalysis was based on. Events are folded in order,
 * and for a node met twice the oldest "before" and the newest "after" are kept. There are two ways
 * in, one from parsed events and one straight from stored text, and most tests here feed both and
 * demand equal summaries. A fold keeps its state between calls, so earlier events shape later
 * results.
 */
#include "analysis/runs/journal/run_change_summary.h"
#include "analysis/runs/journal/journal_json.h"
#include "analysis/runs/journal/run_events.h"
#include "journal_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Taking the payload as raw JSON lets a test write shapes that the event builders would not
// produce, such as a number for an id.
AnalysisRunEvent eventOf(const QString& kind, const char* payload) {
  AnalysisRunEvent event;
  event.kind = kind;
  event.payload = JournalJson::parse(payload);
  return event;
}

class RunChangeSummaryTest : public JournalFixture {};

// What every builder writes comes back through the journal and folds into the same values.
TEST_F(RunChangeSummaryTest, EachBuildersEventFoldsIntoItsValues) {
  createRun("r1");
  // The second event is stack owned, through its last argument. Its node n3 and edge e3 must
  // therefore stay out of the ordinary additions checked below.
  journal.appendEvents(
      "r1", {nodesAddedEvent("root", "n0", {{"a", "n1", "t:00000000"}, {"b", "n2", std::nullopt}}, {"c1"}, {"e1", "e2"}),
             nodesAddedEvent("a", "n1", {{"a.x", "n3", std::nullopt}}, {}, {"e3"}, true),
             nodeUpdatedEvent("a", "n1", JournalJson{{"text", "Old"}, {"icons", JournalJson::array({"star"})}}, "t:11111111",
                              QStringLiteral("{}"), {"c2", "c3"}),
             nodeMovedEvent("b", "n2", std::nullopt, "n1"),
             markedEvent("a", "n1", {{"cvx.analysisStale", QStringLiteral("1")}, {"cvx.analysisTruncated", std::nullopt}},
                         {{"cvx.analysisTruncated", QStringLiteral("3")}}),
             reanalysisEvent({"r0", "r-1"}, true), unexploredEvent({{"src/legacy", 12}}), bannerDismissedEvent(), resumedEvent(),
             revertedEvent(AnalysisRunState::finished), revertUndoneEvent()});
  const RunChangeSummary summary = RunChangeSummary::fromEvents(journal.eventsOf("r1"));
  EXPECT_EQ(summary.addedNodes, (QHash<QString, AddedNodeRecord>{{"n1", {"n1", "a", "t:00000000"}}, {"n2", {"n2", "b", std::nullopt}}}));
  EXPECT_EQ(summary.addedEdges, (QSet<QString>{"e1", "e2"}));
  EXPECT_EQ(summary.stackOwnedNodes, QSet<QString>{"n3"});
  ASSERT_TRUE(summary.updatedNodes.contains("n1"));
  // The update's old values come back whole, nested array included, since no earlier update of n1
  // had recorded any.
  EXPECT_EQ(summary.updatedNodes["n1"].before, (JournalJson{{"text", "Old"}, {"icons", JournalJson::array({"star"})}}));
  EXPECT_EQ(summary.updatedNodes["n1"].afterHash, "t:11111111");
  EXPECT_EQ(summary.updatedNodes["n1"].afterStyle, "{}");
  // Only the ids given to the update are collected; "c1", passed with the first addition, does not
  // appear.
  EXPECT_EQ(summary.contributionIds, (QSet<QString>{"c2", "c3"}));
  EXPECT_EQ(summary.movedNodes, (QHash<QString, MovedNodeRecord>{{"n2", {std::nullopt, "n1"}}}));
  // Each record holds the value before and the value after. An absent value means the attribute
  // was not there: the stale mark is new, while the truncated mark was "3" and has been removed.
  EXPECT_EQ(summary.markedNodes["n1"], (QHash<QString, MarkedAttributeRecord>{{"cvx.analysisStale", {std::nullopt, "1"}},
                                                                             {"cvx.analysisTruncated", {"3", std::nullopt}}}));
  EXPECT_EQ(summary.reanalysis, (ReanalysisRecord{{"r0", "r-1"}, true}));
  // Reading the summary through the journal must agree with folding the loaded events by hand.
  EXPECT_EQ(readRunChangeSummary(journal, "r1"), summary);
}

TEST_F(RunChangeSummaryTest, FoldsEventsInOrder) {
  struct Case {
    const char* name;
    QList<AnalysisRunEvent> events;
    std::function<void(const RunChangeSummary&)> check;
  };
  const Case cases[] = {
      {"two updates: the first before wins, the last after hash",
       {eventOf("nodeUpdated", R"({"key":"a","nodeId":"n1","before":{"text":"A0"},"after":{"hash":"h1"}})"),
        eventOf("nodeUpdated", R"({"key":"a","nodeId":"n1","before":{"text":"A1","detail":"D1"},"after":{"hash":"h2","style":"s"}})")},
       [](const RunChangeSummary& s) {
         // The first "before" wins field by field, not as a whole: "text" stays at "A0" although
         // the second event says "A1", and "detail" is taken from the second event because the
         // first had none.
         EXPECT_EQ(s.updatedNodes["n1"].before, (JournalJson{{"text", "A0"}, {"detail", "D1"}}));
         EXPECT_EQ(s.updatedNodes["n1"].afterHash, "h2");
         EXPECT_EQ(s.updatedNodes["n1"].afterStyle, "s");
       }},
      {"two moves: from A to C",
       {eventOf("nodeMoved", R"({"key":"k","nodeId":"n","from":"A","to":"B"})"),
        eventOf("nodeMoved", R"({"key":"k","nodeId":"n","from":"B","to":"C"})")},
       [](const RunChangeSummary& s) { EXPECT_EQ(s.movedNodes["n"], (MovedNodeRecord{"A", "C"})); }},
      {"stack owned additions stay out of the added nodes",
       {eventOf("nodesAdded", R"({"nodes":[{"id":"n1","key":"a"}],"edges":["e1"],"stackOwned":true})")},
       [](const RunChangeSummary& s) {
         // A stack owned addition keeps its edges out as well as its nodes; only the node's id is
         // remembered, in a set of its own.
         EXPECT_TRUE(s.addedNodes.isEmpty());
         EXPECT_TRUE(s.addedEdges.isEmpty());
         EXPECT_EQ(s.stackOwnedNodes, QSet<QString>{"n1"});
       }},
      {"malformed entries are skipped",
       {eventOf("nodesAdded", R"({"nodes":[{"id":1,"key":"a"},{"id":"n2"},"n3",{"id":"n4","key":"d","hash":5}],"edges":[1,"e2"]})"),
        eventOf("nodeUpdated", R"({"key":"a","nodeId":"n1","before":[]})"),
        eventOf("nodeUpdated", R"({"nodeId":"n1","before":{}})"),
        eventOf("nodeMoved", R"({"key":"k","nodeId":"n","from":3,"to":"B"})"),
        eventOf("marked", R"({"nodeId":"n","set":{"cvx.a":1,"cvx.b":null},"before":{"cvx.b":2}})"),
        eventOf("nodesAdded", R"({"nodes":"all"})"), eventOf("unknownKind", R"({"nodeId":"x"})")},
       [](const RunChangeSummary& s) {
         // Of the four entries, the one with a numeric id, the one without a key and the bare
         // string are dropped. A bad hash costs n4 only the hash. The later event whose "nodes" is
         // a text adds nothing, and the unknown kind is ignored.
         EXPECT_EQ(s.addedNodes, (QHash<QString, AddedNodeRecord>{{"n4", {"n4", "d", std::nullopt}}}));
         EXPECT_EQ(s.addedEdges, QSet<QString>{"e2"});
         // Here the whole event is dropped, once because "before" is an array and once because the
         // key is missing.
         EXPECT_TRUE(s.updatedNodes.isEmpty());
         // A "from" that is neither a text nor null drops the whole move, even though "to" is
         // usable.
         EXPECT_TRUE(s.movedNodes.isEmpty());
         // The number set for "cvx.a" makes no mark. Null for "cvx.b" is a removal and does count,
         // while its numeric "before" reads as no value.
         EXPECT_EQ(s.markedNodes["n"], (QHash<QString, MarkedAttributeRecord>{{"cvx.b", {std::nullopt, std::nullopt}}}));
       }},
      {"a later reanalysis replaces an earlier one",
       {eventOf("reanalysis", R"({"basedOn":["r1"],"everything":true})"), eventOf("reanalysis", R"({"basedOn":"r2"})")},
       [](const RunChangeSummary& s) { EXPECT_EQ(s.reanalysis, (ReanalysisRecord{{}, false})); }},
      {"marks keep the first before and the last set",
       {eventOf("marked", R"({"nodeId":"n","set":{"cvx.analysisStale":"1"},"before":{"cvx.analysisStale":"0"}})"),
        eventOf("marked", R"({"nodeId":"n","set":{"cvx.analysisStale":null},"before":{"cvx.analysisStale":"1"}})")},
       [](const RunChangeSummary& s) {
         // The first event saw "0" and the second removed the attribute, so the steps through "1"
         // leave no trace.
         EXPECT_EQ(s.markedNodes["n"]["cvx.analysisStale"], (MarkedAttributeRecord{"0", std::nullopt}));
       }},
      {"no reanalysis", {}, [](const RunChangeSummary& s) { EXPECT_EQ(s.reanalysis, std::nullopt); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(RunChangeSummary::fromEvents(c.events));
    // The same events as stored fold straight from their text into the same summary.
    RunChangeFold stored;
    // The UTF-8 bytes live only until the end of this call, and the summary is asked for later, so
    // the fold must not rely on them afterwards.
    for (const AnalysisRunEvent& event : c.events) stored.foldStored(event.kind.toUtf8(), journalJsonText(event.payload).toUtf8());
    EXPECT_EQ(stored.summary(), RunChangeSummary::fromEvents(c.events));
  }
}

// Folding the stored text must give what folding its JSON value gives, whether the text is in
// the journal's compact form or anything else a damaged or older journal may hold.
TEST(RunChangeSummaryStoredTest, FoldsStoredTextAsItsJsonValue) {
  // The payload is a database value and not a string, so that blobs, numbers and null can stand
  // beside texts.
  struct Case {
    const char* kind;
    sql::SqlValue payload;
  };
  const Case cases[] = {
      {"nodesAdded", QStringLiteral(R"({"parentKey":"r","nodes":[{"key":"a","id":"n1","hash":"t:0"},{"key":"b","id":"n2"}],"edges":["e1",2]})")},
      {"nodesAdded", QStringLiteral(R"({"nodes":[{"key":"a","id":"n3"}],"edges":["e2"],"stackOwned":true})")},
      {"nodesAdded", QStringLiteral(R"({"nodes":[{"key":"a","id":"n4","id":"n5"}]})")},            // a repeated key: the last wins
      {"nodesAdded", QStringLiteral(R"({"nodes":[{"key":"a","id":"n6"}],"stackOwned":1})")},        // no boolean
      {"nodesAdded", QStringLiteral(R"({ "nodes" : [ {"key":"a","id":"n7"} ] })")},                 // spaces
      {"nodeUpdated", QStringLiteral(R"({"key":"a","nodeId":"n1","before":{"text":"Ünï 😀","icons":["x",{"y":[1,-2]}]},"after":{"hash":"h"}})")},
      {"nodeUpdated", QStringLiteral(R"({"key":"a","nodeId":"n1","before":{"text":"later","detail":null},"after":{"hash":"h2","style":"s"},"contributions":["c1"]})")},
      {"nodeUpdated", QStringLiteral(R"({"key":"a","nodeId":"n2","before":{"text":"a\"b","role":1.5},"after":{"hash":"\u0068"}})")},  // escapes, a fraction
      {"nodeUpdated", QStringLiteral(R"({"key":"a","nodeId":"n3","before":{"text":"t","text":7}})")},
      {"nodeMoved", QStringLiteral(R"({"key":"k","nodeId":"n1","from":null,"to":"p1"})")},
      {"nodeMoved", QStringLiteral(R"({"key":"k","nodeId":"n1","from":"p1","to":"p2"})")},
      {"nodeMoved", QStringLiteral(R"({"nodeId":"n2","from":"a","to":"b","to":"c"})")},
      {"nodeMoved", QStringLiteral(R"({"nodeId":"n3","from":"a","to":"b","n":12345678901234567890})")},
      {"marked", QStringLiteral(R"({"nodeId":"n","set":{"cvx.a":"1","cvx.b":null},"before":{"cvx.b":"0"}})")},
      {"marked", QStringLiteral(R"({"nodeId":"n","set":{"cvx.c":"1","cvx.c":2}})")},  // the last value, no text: no mark
      {"marked", QStringLiteral(R"({"nodeId":"m","set":{"cvx.a":"1"},"before":{"cvx.a":"0","cvx.a":"9"}})")},
      {"reanalysis", QStringLiteral(R"({"basedOn":["r1","r2"],"everything":true})")},
      {"reanalysis", QStringLiteral("not json")},  // an unreadable payload still counts as a reanalysis
      {"reanalysis", QByteArray(R"({"basedOn":["r3"]})")},
      {"reanalysis", std::monostate{}},
      {"reanalysis", QStringLiteral(R"(["r4"])")},
      {"reanalysis", QStringLiteral(R"({"basedOn":["r5"]}x)")},
      {"reanalysis", QStringLiteral(R"({"basedOn":[")") + QChar(0xD800) + QStringLiteral(R"("]})")},
      {"reanalysis", QString(70, u'[') + QString(70, u']')},
      {"nodesAdded", qint64(3)},
      {"unexplored", QStringLiteral(R"({"folders":[{"path":"src","sourceFiles":3}]})")},
  };
  // Both folds run through all the cases without being reset. Cases that share an id, such as the
  // updates of n1, therefore also test how a later event lands on an earlier one.
  RunChangeFold folded;
  RunChangeFold stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The database holds the text as UTF-8 and gives it back decoded; a column of another type
    // reads as no text.
    std::optional<QByteArray> utf8;
    // Stays empty for a blob, a number or null, which the stored fold is then given as no payload
    // at all.
    if (const auto* text = std::get_if<QString>(&c.payload)) utf8 = text->toUtf8();
    // A lone surrogate cannot survive UTF-8, so the text is sent through it first; otherwise the
    // two folds would be given different texts.
    const sql::SqlValue read = utf8 ? sql::SqlValue(QString::fromUtf8(*utf8)) : c.payload;
    folded.fold(AnalysisRunEvent::fromValues(qint64(0), QString::fromLatin1(c.kind), read, qint64(0)));
    stored.foldStored(QByteArrayView(c.kind), utf8 ? std::optional<QByteArrayView>(*utf8) : std::nullopt);
    // Stops at the first difference, because the folds carry their state on and each later case
    // would fail too.
    ASSERT_EQ(stored.summary(), folded.summary());
  }
  // Bytes that are no well-formed UTF-8 are decoded as the database reader decodes them.
  for (const QByteArray& bytes : {QByteArray("{\"basedOn\":[\"\xC0\xAF\"]}"), QByteArray("{\"basedOn\":[\"\xED\xA0\x80\"]}"),
                                  QByteArray("{\"basedOn\":[\"\xE2\x82\"]}"), QByteArray("{\"basedOn\":[\"\xF4\x90\x80\x80\"]}"),
                                  QByteArray("{\"basedOn\":[\"\xEF\xBF\xBF\xE2\x82\xAC\"]}"), QByteArray("{\"basedOn\":[\"\xFF\"]}")}) {
    // The bytes may not be printable, so a failure names them in hex.
    SCOPED_TRACE(bytes.toHex().toStdString());
    // A reanalysis replaces the one before it, so each round's outcome shows in the summary
    // without being hidden by earlier rounds.
    folded.fold(AnalysisRunEvent::fromValues(qint64(0), QStringLiteral("reanalysis"), QString::fromUtf8(bytes), qint64(0)));
    stored.foldStored(QByteArrayView("reanalysis"), QByteArrayView(bytes));
    ASSERT_EQ(stored.summary(), folded.summary());
  }
  // Texts are scanned eight bytes at a time: whatever needs a look is found at any offset.
  for (const QByteArray& odd : {QByteArray("\\n"), QByteArray("\x01"), QByteArray("\xC3\xA9"), QByteArray("\xC3"), QByteArray("\"")}) {
    // Offsets 0 to 16 cover two full steps of eight bytes and the start of a third. The letters
    // around the odd bytes always number 20, so only the position changes.
    for (int at = 0; at < 17; ++at) {
      // When the odd byte is a quote, the string ends early and the rest is broken JSON; both
      // folds must then agree on an unreadable payload.
      const QByteArray bytes = "{\"basedOn\":[\"" + QByteArray(at, 'a') + odd + QByteArray(20 - at, 'b') + "\"]}";
      SCOPED_TRACE(bytes.toStdString());
      folded.fold(AnalysisRunEvent::fromValues(qint64(0), QStringLiteral("reanalysis"), QString::fromUtf8(bytes), qint64(0)));
      stored.foldStored(QByteArrayView("reanalysis"), QByteArrayView(bytes));
      ASSERT_EQ(stored.summary(), folded.summary());
    }
  }
  stored.foldStored(QByteArrayView("reanalysis"), QByteArrayView("{\"basedOn\":[\"\xE2\x82\xAC\"]}"));
  // The comparisons so far show only that the folds agree. This pins the actual decoded text.
  EXPECT_EQ(stored.summary().reanalysis->basedOn, QSet<QString>{QStringLiteral("€")});
  // Brings the other fold level, since only the stored one has been given the euro sign.
  folded.fold(AnalysisRunEvent::fromValues(qint64(0), QStringLiteral("reanalysis"), QStringLiteral(R"({"basedOn":["€"]})"), qint64(0)));
  // A kind column of another type folds nothing.
  stored.foldStored(std::nullopt, QByteArrayView(R"({"basedOn":[]})"));
  // Had the event without a kind been folded as a reanalysis, its empty "basedOn" would have
  // replaced the euro sign and the two would differ.
  EXPECT_EQ(stored.summary(), folded.summary());
  // The entry gave its id twice, "n4" and then "n5", and the last one counts.
  EXPECT_EQ(stored.summary().addedNodes.value("n5").key, "a");
  // Two updates of n1 meet here: "text" and "icons" come from the first, and the null "detail"
  // comes from the second. A null old value is thus kept as a value, not treated as missing.
  EXPECT_EQ(stored.summary().updatedNodes.value("n1").before, (JournalJson{{"text", "Ünï 😀"}, {"icons", JournalJson::array({"x", {{"y", {1, -2}}}})}, {"detail", nullptr}}));
  // "to" was given as "b" and then as "c" within one object.
  EXPECT_EQ(stored.summary().movedNodes.value("n2").to, "c");
}

// Thousands of nodes, each met again after all the others: every one is found again, however
// often the fold's tables have grown in between.
TEST(RunChangeSummaryStoredTest, ThousandsOfNodesAreEachFoundAgain) {
  // Each node is met a second time only after the 2,999 others, by which time the fold has had to
  // find room for all of them.
  constexpr int kNodes = 3'000;
  RunChangeFold fold;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNodes; ++i) {
      const QString id = QStringLiteral("n%1").arg(i);
      // The key carries the round, so the summary shows which event was folded last: node 7 has
      // "k7.0" and then "k7.1".
      const QString key = QStringLiteral("k%1.%2").arg(i).arg(round);
      for (const AnalysisRunEvent& event : {nodesAddedEvent("root", "n0", {{key, id, std::nullopt}}, {}, {}),
                                            nodeMovedEvent(key, id, QStringLiteral("p%1").arg(round), QStringLiteral("q%1").arg(round))})
        fold.foldStored(event.kind.toUtf8(), journalJsonText(event.payload).toUtf8());
    }
  }
  const RunChangeSummary summary = fold.summary();
  // A node that was not found again, or was lost while the tables grew, would show in these sizes
  // or in the values checked below.
  ASSERT_EQ(summary.addedNodes.size(), kNodes);
  ASSERT_EQ(summary.movedNodes.size(), kNodes);
  for (int i = 0; i < kNodes; ++i) {
    const QString id = QStringLiteral("n%1").arg(i);
    // For an addition the later event wins, so the key is the one from round 1.
    EXPECT_EQ(summary.addedNodes.value(id), (AddedNodeRecord{id, QStringLiteral("k%1.1").arg(i), std::nullopt}));
    // A move keeps the "from" of round 0 and the "to" of round 1. The second event's own "from",
    // "p1", is not used, though it differs from the "q0" where the first move ended.
    EXPECT_EQ(summary.movedNodes.value(id), (MovedNodeRecord{"p0", "q1"}));
  }
}

// What is folded is found by the bytes of its ids, yet the summary tells ids apart by their
// decoded texts: ids whose bytes are no UTF-8 and decode alike are one node, the later event
// folding onto the earlier as for any repeated id.
TEST(RunChangeSummaryStoredTest, IdsThatDecodeAlikeAreOneNode) {
  // The payload is built as a JSON value and not parsed from text, so the ids can hold bytes that
  // are not UTF-8.
  const auto event = [](const char* kind, JournalJson payload) { return AnalysisRunEvent{0, kind, std::move(payload), std::nullopt}; };
  // Three pairs of events, each pair naming one id with two different bytes that both decode to
  // the replacement character.
  const RunChangeSummary summary = RunChangeSummary::fromEvents({
      event("nodesAdded", {{"nodes", {{{"key", "a"}, {"id", "n\xFF"}}}}}),
      event("nodesAdded", {{"nodes", {{{"key", "b"}, {"id", "n\xFE"}}}}}),
      event("nodeMoved", {{"key", "k"}, {"nodeId", "m\xC0"}, {"from", "p0"}, {"to", "p1"}}),
      event("nodeMoved", {{"key", "k"}, {"nodeId", "m\xC1"}, {"from", "p1"}, {"to", "p2"}}),
      event("marked", {{"nodeId", "m\xC0"}, {"set", {{"cvx.\xFF", "1"}}}, {"before", {{"cvx.\xFF", "0"}}}}),
      event("marked", {{"nodeId", "m\xC1"}, {"set", {{"cvx.\xFE", "2"}}}}),
  });
  const QString replaced = QStringLiteral("\uFFFD");
  // The two additions share one entry, and the later key "b" replaces "a".
  EXPECT_EQ(summary.addedNodes, (QHash<QString, AddedNodeRecord>{{"n" + replaced, {"n" + replaced, "b", std::nullopt}}}));
  // The two moves join into one, from the first "p0" to the last "p2", as they would for an id
  // repeated byte for byte.
  EXPECT_EQ(summary.movedNodes, (QHash<QString, MovedNodeRecord>{{"m" + replaced, {"p0", "p2"}}}));
  // Attribute names merge in the same way as node ids. The old value "0" comes from the first
  // event, since the second gives none, and the new value "2" comes from the second.
  EXPECT_EQ(summary.markedNodes, (QHash<QString, QHash<QString, MarkedAttributeRecord>>{
                                     {"m" + replaced, {{"cvx." + replaced, {"0", "2"}}}}}));
}

} // namespace
} // namespace corvane::test
