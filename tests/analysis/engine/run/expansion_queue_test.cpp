/*
 * Drives the queue that decides which node of an analysis is asked next, without any engine or
 * model behind it. The calls alternate: next hands out one node, and that node must be answered,
 * reused, failed, marked deleted or put back before next may be called again. Accepted children
 * join the queue one level deeper, and the counts and statuses are read back from the nodes. The
 * tests cover order, limits, retries, stopping, reuse, taking up a stored run and the errors for
 * calls out of turn.
 */
#include "analysis/engine/run/expansion_queue.h"

#include "app/log/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

AnalysisLimits limitsOf(std::int64_t maxLevel, std::int64_t maxChildren = 12, std::int64_t maxAttempts = 2) {
  AnalysisLimits limits;
  limits.maxLevel = maxLevel;
  limits.maxChildrenPerNode = maxChildren;
  limits.maxAttempts = maxAttempts;
  return limits;
}

// Keys are the parent text plus a running number, so childrenOf("a", 2) gives "a.1" and "a.2". The
// text is only a prefix: the tests place these children under "root" as well.
std::vector<ProposedChild> childrenOf(const QString& parent, int count, QStringList evidence = {}) {
  std::vector<ProposedChild> children;
  for (int i = 1; i <= count; ++i)
    children.push_back({.key = parent + "." + QString::number(i), .kind = "module", .title = "T" + QString::number(i),
                        .evidence = evidence});
  return children;
}

// Never asks for a stop, so next comes back empty only when no node is left to ask.
const ExpansionQueue::StopCheck noStop = [] { return std::optional<AnalysisStopReason>(); };

template <class E>
QString errorOf(const std::function<void()>& call) {
  // Only the expected error type is caught. Another type leaves this function and fails the test,
  // and a call that does not throw yields a text that matches no expected message.
  try {
    call();
  } catch (const E& error) {
    return error.message();
  }
  return QStringLiteral("<no error>");
}

// Takes every node in turn and answers it with `answer`, giving the keys in the order asked.
QStringList drain(ExpansionQueue& queue, const std::function<void(const ExpansionTarget&)>& answer) {
  QStringList asked;
  // The answer has to settle the node it is given, or the following next throws because a node is
  // still out.
  while (const std::optional<ExpansionTarget> target = queue.next(noStop)) {
    asked << target->key;
    answer(*target);
  }
  return asked;
}

TEST(ExpansionQueueTest, AsksLevelByLevelKeepsTheCapAndNeverAsksAtTheDepthLimit) {
  ExpansionQueue queue(limitsOf(3, 10));
  queue.setRoot("root", "system", "Project");
  const QStringList asked = drain(queue, [&](const ExpansionTarget& target) {
    if (target.level == 0) {
      // Twelve are proposed and the cap is ten, so a.11 and a.12 are cut and counted in
      // droppedChildren, which in turn marks the root as truncated.
      EXPECT_EQ(queue.acceptChildren(target.key, childrenOf("a", 12)).size(), 10);
    } else if (target.key == "a.1" || target.key == "a.2") {
      queue.acceptChildren(target.key, childrenOf(target.key, 2));
    } else {
      queue.recordLeaf(target.key, "nothing below");
    }
  });
  EXPECT_EQ(asked, QStringList({"root", "a.1", "a.2", "a.3", "a.4", "a.5", "a.6", "a.7", "a.8", "a.9", "a.10",
                                "a.1.1", "a.1.2", "a.2.1", "a.2.2"}));
  EXPECT_EQ(queue.node("root")->droppedChildren, 2);
  EXPECT_EQ(queue.truncatedKeys(), QStringList({"root"}));
  EXPECT_EQ(queue.keysWithStatus(AnalysisNodeStatus::expanded), QStringList({"root", "a.1", "a.2"}));

  // One root, ten nodes on level 1 and four on level 2 make 15 nodes, each asked once. The level
  // figures describe level 2, the deepest one reached, where all four are done.
  RunCounts expected{.level = 2, .levelDone = 4, .levelNodes = 4, .nodes = 15, .expanded = 3, .incomplete = 0,
                     .pending = 0, .requests = 15, .truncated = 1, .reused = 0};
  EXPECT_EQ(queue.counts(), expected);

  // A child of a level-2 node is placed at the limit and never asked.
  ExpansionQueue deep(limitsOf(1));
  // With a limit of 1 the root on level 0 is still asked, while b.1 on level 1 gets its place and
  // the status beyondDepth.
  deep.setRoot("root", "system", "Project");
  const std::optional<ExpansionTarget> root = deep.next(noStop);
  const QList<AnalysisRunNode> added = deep.acceptChildren(root->key, childrenOf("b", 1));
  EXPECT_EQ(added.front().status, AnalysisNodeStatus::beyondDepth);
  EXPECT_EQ(deep.next(noStop), std::nullopt);
}

TEST(ExpansionQueueTest, TargetsCarryAncestorsSiblingsAndTwelveEvidenceHints) {
  ExpansionQueue queue(limitsOf(3));
  queue.setRoot("root", "system", "Project");
  // The returned target is not needed, but the call is: acceptChildren works only for the node
  // that next has handed out.
  queue.next(noStop);
  QStringList parentPaths;
  for (int i = 0; i < 8; ++i) parentPaths << QString("p%1.cpp").arg(i);
  std::vector<ProposedChild> top = childrenOf("a", 2, parentPaths);
  queue.acceptChildren("root", top);
  queue.next(noStop);
  // "p0.cpp" is cited by the parent as well, to show that a shared path takes up one place and not
  // two.
  QStringList ownPaths{"own1.cpp", "p0.cpp", "own2.cpp", "own3.cpp", "own4.cpp", "own5.cpp"};
  queue.acceptChildren("a.1", childrenOf("a.1", 2, ownPaths));
  queue.next(noStop);
  queue.recordLeaf("a.2", "x");

  // Both nodes of level 1 are settled by now, so the first child of a.1 is next. Six own paths and
  // p1 to p6 fill the twelve places; p7 is left out.
  const std::optional<ExpansionTarget> target = queue.next(noStop);
  ASSERT_TRUE(target);
  EXPECT_EQ(target->key, "a.1.1");
  EXPECT_EQ(target->level, 2);
  ASSERT_EQ(target->ancestors.size(), 2u);
  EXPECT_EQ(target->ancestors[0].key, "root");
  EXPECT_EQ(target->ancestors[1].key, "a.1");
  EXPECT_EQ(target->siblingKeys, QStringList({"a.1.2"}));
  // Its own paths first, then its parent's, each once, twelve at most.
  EXPECT_EQ(target->evidenceHints, QStringList({"own1.cpp", "p0.cpp", "own2.cpp", "own3.cpp", "own4.cpp", "own5.cpp",
                                                "p1.cpp", "p2.cpp", "p3.cpp", "p4.cpp", "p5.cpp", "p6.cpp"}));
}

TEST(ExpansionQueueTest, RetriesAfterThePendingNodesAndGivesUpAtTheLastAttempt) {
  ExpansionQueue queue(limitsOf(2, 12, 2));
  queue.setRoot("root", "system", "Project");
  queue.next(noStop);
  queue.acceptChildren("root", childrenOf("a", 3));
  QStringList asked;
  QList<bool> retried;
  while (const auto target = queue.next(noStop)) {
    asked << target->key;
    // The result tells whether the node will be tried again: true after the first of two attempts,
    // false after the second, when the node becomes incomplete.
    if (target->key == "a.1") retried << queue.recordFailure("a.1", ExpansionFailure::timeout);
    else queue.recordLeaf(target->key, "x");
  }
  EXPECT_EQ(asked, QStringList({"a.1", "a.2", "a.3", "a.1"}));
  EXPECT_EQ(retried, QList<bool>({true, false}));
  EXPECT_EQ(queue.node("a.1")->status, AnalysisNodeStatus::incomplete);
  EXPECT_EQ(queue.node("a.1")->failure, ExpansionFailure::timeout);
  EXPECT_EQ(queue.node("a.1")->attempts, 2);
  EXPECT_EQ(queue.counts().incomplete, 1);
  // One request for the root, two for a.1 and one each for a.2 and a.3: a retry counts as a
  // request of its own.
  EXPECT_EQ(queue.counts().requests, 5);
}

TEST(ExpansionQueueTest, AStopCheckKeepsTheNodeQueuedUntilAskedToIgnoreIt) {
  ExpansionQueue queue(limitsOf(2));
  queue.setRoot("root", "system", "Project");
  const ExpansionQueue::StopCheck readLimit = [] { return std::optional(AnalysisStopReason::readLimit); };
  // A stop leaves the root pending and records the reason, so the node is not lost and can still
  // be taken later.
  EXPECT_EQ(queue.next(readLimit), std::nullopt);
  EXPECT_EQ(queue.stopReason(), AnalysisStopReason::readLimit);
  EXPECT_EQ(queue.counts().pending, 1);
  // The second argument overrides the check, although it still reports the limit, and a successful
  // take clears the recorded reason.
  const std::optional<ExpansionTarget> forced = queue.next(readLimit, true);
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->key, "root");
  EXPECT_EQ(queue.stopReason(), std::nullopt);
  // Put back unasked, it is handed out again first.
  queue.putBack();
  EXPECT_EQ(queue.next(noStop)->key, "root");
}

TEST(ExpansionQueueTest, ReuseTakesOverChildrenAndStampsWithoutARequest) {
  ExpansionQueue queue(limitsOf(3));
  queue.setRoot("root", "system", "Project");
  queue.next(noStop);
  queue.acceptChildren("root", childrenOf("a", 2));
  queue.next(noStop);
  // The list also holds a.1, the very node being reused; like a.2 it is already known to the run
  // and is not added again.
  std::vector<ProposedChild> earlier = childrenOf("a", 2);  // a.2 is already the root's child
  earlier.push_back({.key = "a.1.x", .kind = "unit", .title = "X"});
  const ReuseMatch match{.stamps = {{"a.cpp", {10, 20}}}, .children = earlier};
  const QList<AnalysisRunNode> added = queue.recordReuse("a.1", match);
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added.front().key, "a.1.x") << "only keys new to the run are added";
  EXPECT_EQ(added.front().level, 2);
  EXPECT_EQ(added.front().status, AnalysisNodeStatus::pending);
  EXPECT_EQ(queue.keys().count("a.2"), 1);
  const AnalysisRunNode& reused = *queue.node("a.1");
  EXPECT_EQ(reused.status, AnalysisNodeStatus::expanded);
  // No model was asked for this node, so it is expanded with zero attempts and is counted under
  // reused.
  EXPECT_EQ(reused.attempts, 0);
  EXPECT_EQ(reused.evidenceStamps, match.stamps);
  EXPECT_EQ(queue.reusedKeys(), QStringList({"a.1"}));
  EXPECT_EQ(queue.counts().reused, 1);

  // Takes a.2, which is on level 1 and so comes before the newly added a.1.x on level 2.
  queue.next(noStop);
  // With no children and a leaf reason the reused node becomes a leaf, where the earlier one with
  // children became expanded.
  queue.recordReuse("a.2", {.stamps = {}, .children = {}, .leafReason = QString("generated code")});
  EXPECT_EQ(queue.node("a.2")->status, AnalysisNodeStatus::leaf);
  EXPECT_EQ(queue.node("a.2")->leafReason, "generated code");
}

TEST(ExpansionQueueTest, ATakenUpRunAsksOnlyItsOpenNodes) {
  auto node = [](QString key, std::optional<QString> parent, int level, AnalysisNodeStatus status, int attempts,
                 EvidenceStamps stamps = {}) {
    AnalysisRunNode n;
    n.key = std::move(key);
    n.parentKey = std::move(parent);
    n.level = level;
    n.status = status;
    n.attempts = attempts;
    n.evidenceStamps = std::move(stamps);
    return n;
  };
  // Parents stand before their children, as fromRunNodes demands. Each entry shows one state a
  // stopped run can leave: asked, reused, failed with an attempt left, given up, and not yet
  // asked.
  const QList<AnalysisRunNode> stored{
      node("root", std::nullopt, 0, AnalysisNodeStatus::expanded, 1),
      node("a", "root", 1, AnalysisNodeStatus::expanded, 0, {{"a.cpp", {1, 2}}}),
      node("b", "root", 1, AnalysisNodeStatus::failed, 1),
      node("c", "root", 1, AnalysisNodeStatus::incomplete, 2),
      node("a.x", "a", 2, AnalysisNodeStatus::pending, 0),
      node("d", "root", 1, AnalysisNodeStatus::pending, 0),
  };
  ExpansionQueue queue = ExpansionQueue::fromRunNodes(stored, limitsOf(3));
  // Reuse is recognised from the stored node itself: "a" is expanded with stamps and no attempt,
  // whereas the root was expanded by a request.
  EXPECT_EQ(queue.reusedKeys(), QStringList({"a"}));
  const QStringList asked = drain(queue, [&](const ExpansionTarget& t) { queue.recordLeaf(t.key, "x"); });
  // Within level 1 the pending "d" goes before the failed "b", though it is stored later; "a.x"
  // waits for level 2. "c" has used both attempts and is not asked again.
  EXPECT_EQ(asked, QStringList({"d", "b", "a.x"}));
  EXPECT_EQ(queue.node("c")->status, AnalysisNodeStatus::incomplete);
}

TEST(ExpansionQueueTest, RefusesWhatWouldBreakTheRun) {
  struct Case {
    const char* name;
    std::function<void()> call;
    QString message;
    // Chooses the expected type: ArgumentError for stored nodes that do not form a tree in order,
    // StateError for calls made at the wrong moment.
    bool argument = false;
  };
  // Returns a fresh queue each time, so no case sees a node that another one took out.
  auto rootOnly = [] {
    ExpansionQueue queue(limitsOf(2));
    queue.setRoot("root", "system", "Project");
    return queue;
  };
  AnalysisRunNode root;
  root.key = "root";
  AnalysisRunNode second = root;
  second.key = "other";
  AnalysisRunNode orphan;
  orphan.key = "a";
  // "b" is not in the list given to fromRunNodes at all, which is reported in the same way as a
  // parent that comes too late.
  orphan.parentKey = "b";
  const Case cases[] = {
      {"a second root", [&] { rootOnly().setRoot("x", "system", "X"); }, "The queue already has its root."},
      {"a take while a node is out",
       [&] {
         ExpansionQueue queue = rootOnly();
         queue.next(noStop);
         queue.next(noStop);
       },
       "The node root is still being expanded."},
      {"an answer for another node",
       [&] {
         ExpansionQueue queue = rootOnly();
         queue.next(noStop);
         queue.recordLeaf("a", "x");
       },
       "The node a is not the one being expanded (root)."},
      {"an answer with no node out", [&] { rootOnly().recordFailure("root", ExpansionFailure::error); },
       "The node root is not the one being expanded ()."},
      {"two stored roots", [&] { ExpansionQueue::fromRunNodes({root, second}, limitsOf(2)); }, "Two roots: root, other.", true},
      {"a child stored before its parent", [&] { ExpansionQueue::fromRunNodes({root, orphan}, limitsOf(2)); },
       "The node a comes before its parent b.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.argument ? errorOf<ArgumentError>(c.call) : errorOf<StateError>(c.call), c.message);
  }
}

TEST(ExpansionQueueTest, EdgesOfTheLimitsAndTheKeys) {
  // The depth limit counts from the root's own level 0, so a limit of 0 leaves not even the root
  // to ask.
  ExpansionQueue none(limitsOf(0));
  EXPECT_EQ(none.setRoot("root", "system", "P").status, AnalysisNodeStatus::beyondDepth);
  EXPECT_EQ(none.next(noStop), std::nullopt);

  ExpansionQueue queue(limitsOf(3));
  queue.setRoot("root", "system", "P");
  queue.next(noStop);
  std::vector<ProposedChild> proposals = childrenOf("a", 2);
  proposals.push_back(proposals.front());                                   // twice in one answer
  proposals.push_back({.key = "root", .kind = "module", .title = "Again"});  // already in the run
  // Four proposals leave two: the repeated a.1 and the key "root" are passed over, because a key
  // may occur only once in a run.
  EXPECT_EQ(queue.acceptChildren("root", proposals).size(), 2);
  EXPECT_EQ(queue.node("root")->droppedChildren, 0) << "dropped keys are not cut children";
  queue.next(noStop);
  // Settles a.1 while it is out. It becomes a leaf with a fixed reason and zero attempts, so the
  // take does not count as a request made for it.
  queue.markDeleted("a.1");
  EXPECT_EQ(queue.node("a.1")->status, AnalysisNodeStatus::leaf);
  EXPECT_EQ(queue.node("a.1")->leafReason, "deleted on the map");
  EXPECT_EQ(queue.node("a.1")->attempts, 0);

  // Together the two loops pin which failures count as hard; a value moved from one group to the
  // other fails here under its own name.
  for (const ExpansionFailure failure : {ExpansionFailure::unsupportedModel, ExpansionFailure::timeout,
                                         ExpansionFailure::unavailable, ExpansionFailure::error})
    EXPECT_TRUE(isHardFailure(failure)) << enumName(failure).toStdString();
  for (const ExpansionFailure failure : {ExpansionFailure::undecided, ExpansionFailure::rejected, ExpansionFailure::budget})
    EXPECT_FALSE(isHardFailure(failure)) << enumName(failure).toStdString();
}

} // namespace
} // namespace corvane
