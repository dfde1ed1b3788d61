#include "two_replicas.h"

#include "storage/store/maps/map_store_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Replica;
using NodeState = Replica::NodeState;

const QString kMap = QStringLiteral("m1");

// Two copies of one map: A made it and shared it, B took it as a new map.
class TwoReplicas : public ::testing::Test {
 protected:
  void SetUp() override {
    a.store().insertMapDocument(test::threeSheetDocument(kMap));
    const auto taken = b.receive(a.share(kMap));
    ASSERT_TRUE(taken.plan.isNewMap);
    ASSERT_TRUE(taken.applied);
    expectSame();
  }

  void expectSame() {
    const QStringList differences = test::differencesBetween(a.rowsOf(kMap), b.rowsOf(kMap));
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
    EXPECT_EQ(a.vectorOf(kMap), b.vectorOf(kMap)) << a.vectorOf(kMap).toString().toStdString() << " / "
                                                  << b.vectorOf(kMap).toString().toStdString();
  }

  void expectNodeOnBoth(const QString& origin, const std::optional<NodeState>& expected) {
    EXPECT_EQ(a.node(kMap, origin), expected) << "on A: " << origin.toStdString();
    EXPECT_EQ(b.node(kMap, origin), expected) << "on B: " << origin.toStdString();
  }

  // Both files built before either is received, then each received by the other side.
  void cross() {
    const QByteArray fromA = a.share(kMap);
    const QByteArray fromB = b.share(kMap);
    a.receive(fromB);
    b.receive(fromA);
  }

  void setModifiedAt(Replica& replica, const QString& nodeOrigin, qint64 seconds) {
    replica.sql(QStringLiteral("UPDATE nodes SET modified_at = ? WHERE id = ?"),
                {seconds, replica.localIdOf(kMap, QStringLiteral("nodes"), nodeOrigin)});
  }

  VersionStamp lastStampOf(Replica& replica) {
    return {replica.participantOf(kMap), replica.vectorOf(kMap).counterOf(replica.participantOf(kMap))};
  }

  Replica a;
  Replica b;
};

TEST_F(TwoReplicas, EditsOnBothSidesEndInOneMapAfterFilesCrossEachWay) {
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  // A's edits.
  const QString aChild = a.addChild(kMap, "m1-s0-a-root", "A child");
  const VersionStamp aChildStamp = lastStampOf(a);
  a.rename(kMap, "m1-s0-b-first", "A first");
  const VersionStamp aFirstStamp = lastStampOf(a);
  a.move(kMap, "m1-s1-c-second", "m1-s1-b-first");
  const VersionStamp aMoveStamp = lastStampOf(a);
  a.remove(kMap, "m1-s2-c-second");
  a.rename(kMap, "m1-s2-a-root", "A root");
  setModifiedAt(a, "m1-s2-a-root", now - 50);
  a.renameSheet(kMap, "m1-s0", "A sheet");
  a.relabel(kMap, "m1-s0-rel", "A label");
  // B's edits, concurrent with A's.
  const QString bChild = b.addChild(kMap, "m1-s1-a-root", "B child");
  const VersionStamp bChildStamp = lastStampOf(b);
  b.rename(kMap, "m1-s1-b-first", "B first");
  const VersionStamp bFirstStamp = lastStampOf(b);
  b.move(kMap, "m1-s0-c-second", "m1-s0-b-first");
  const VersionStamp bMoveStamp = lastStampOf(b);
  b.remove(kMap, "m1-s2-b-first");
  b.rename(kMap, "m1-s2-a-root", "B root");
  const VersionStamp bRootStamp = lastStampOf(b);
  setModifiedAt(b, "m1-s2-a-root", now - 10);
  b.renameSheet(kMap, "m1-s0", "B sheet");
  b.relabel(kMap, "m1-s0-rel", "B label");
  b.addMapChat(kMap, "What is left to do?");

  cross();

  expectSame();
  expectNodeOnBoth(aChild, NodeState{"A child", "m1-s0-a-root", aChildStamp});
  expectNodeOnBoth("m1-s0-b-first", NodeState{"A first", "m1-s0-a-root", aFirstStamp});
  expectNodeOnBoth("m1-s1-c-second", NodeState{"Text of m1-s1-c-second", "m1-s1-b-first", aMoveStamp});
  expectNodeOnBoth("m1-s2-c-second", std::nullopt);
  expectNodeOnBoth(bChild, NodeState{"B child", "m1-s1-a-root", bChildStamp});
  expectNodeOnBoth("m1-s1-b-first", NodeState{"B first", "m1-s1-a-root", bFirstStamp});
  expectNodeOnBoth("m1-s0-c-second", NodeState{"Text of m1-s0-c-second", "m1-s0-b-first", bMoveStamp});
  expectNodeOnBoth("m1-s2-b-first", std::nullopt);
  // The later edit of the one node both renamed wins; the sheet and relation, which have no edit
  // time, go to the greater author.
  expectNodeOnBoth("m1-s2-a-root", NodeState{"B root", std::nullopt, bRootStamp});
  const bool aIsGreater = a.participantOf(kMap) > b.participantOf(kMap);
  const auto sheetTitle = [](Replica& r) {
    return std::get<QString>(r.store().selectRows("SELECT title FROM sheets WHERE origin_id = 'm1-s0'").first()["title"]);
  };
  const auto label = [](Replica& r) {
    return std::get<QString>(r.store().selectRows("SELECT label FROM edges WHERE origin_id = 'm1-s0-rel'").first()["label"]);
  };
  EXPECT_EQ(sheetTitle(a), aIsGreater ? "A sheet" : "B sheet");
  EXPECT_EQ(label(b), aIsGreater ? "A label" : "B label");
  EXPECT_EQ(a.store().selectRows("SELECT content FROM map_chat_messages").size(), 1);

  // One more file each way.
  a.rename(kMap, aChild, "A child again");
  const VersionStamp againStamp = lastStampOf(a);
  b.receive(a.share(kMap));
  b.move(kMap, bChild, "m1-s1-b-first");
  const VersionStamp bChildMoved = lastStampOf(b);
  a.receive(b.share(kMap));
  expectSame();
  expectNodeOnBoth(aChild, NodeState{"A child again", "m1-s0-a-root", againStamp});
  expectNodeOnBoth(bChild, NodeState{"B child", "m1-s1-b-first", bChildMoved});
}

} // namespace
} // namespace corvane
