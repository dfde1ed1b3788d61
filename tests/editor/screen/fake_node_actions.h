/*
 * Turns each coroutine action into an entry in a list, so that a test can compare what was started
 * and with which node. The coroutine overrides share one private coroutine, which notes the call
 * before it can suspend. A test fills in the sheet's nodes and the held names before it starts an
 * action, because both are read while the action starts.
 */
#pragma once

#include "editor/screen/node_actions.h"
#include "storage/store/coroutine_waiters.h"

#include <QSet>
#include <QStringList>

namespace corvane::test {

// Records every action it is asked to start: its name, the node it got and the extra argument. Actions named
// in `held` wait for `release()` before they finish.
class FakeNodeActions : public NodeActions {
 public:
  // The node is a copy taken at the call, so later changes to the sheet's nodes don't alter what
  // was recorded.
  struct Call {
    QString action;
    MapNode node;
    QString extra;
  };

  QList<MapNode> sheetNodes;
  QList<Call> calls;
  QSet<QString> held;
  int deselected = 0;

  // Wakes the actions waiting now. The names stay in `held`, so an action started later goes to
  // the gate again.
  void release() { gate_.wakeAll(); }

  QList<MapNode> currentSheetNodes() const override { return sheetNodes; }

  QCoro::Task<> rename(MapNode node) override { return record("rename", node); }
  QCoro::Task<> addChild(MapNode node) override { return record("addChild", node); }
  QCoro::Task<> toggleCollapse(MapNode node) override { return record("toggleCollapse", node); }
  QCoro::Task<> realignChildren(MapNode node) override { return record("realignChildren", node); }
  QCoro::Task<> cut(MapNode node) override { return record("cut", node); }
  QCoro::Task<> copy(MapNode node) override { return record("copy", node); }
  // The list is recorded as its size in text: five nodes give "5".
  QCoro::Task<> paste(MapNode target, QList<MapNode> nodes) override {
    return record("paste", target, QString::number(nodes.size()));
  }
  QCoro::Task<> style(MapNode node) override { return record("style", node); }
  QCoro::Task<> icons(MapNode node) override { return record("icons", node); }
  QCoro::Task<> properties(MapNode node) override { return record("properties", node); }
  QCoro::Task<> analysisMarks(MapNode node) override { return record("analysisMarks", node); }
  QCoro::Task<> note(MapNode node) override { return record("note", node); }
  QCoro::Task<> link(MapNode node) override { return record("link", node); }
  QCoro::Task<> tags(MapNode node) override { return record("tags", node); }
  QCoro::Task<> attributes(MapNode node) override { return record("attributes", node); }
  QCoro::Task<> details(MapNode node) override { return record("details", node); }
  QCoro::Task<> aiExtend(MapNode node) override { return record("aiExtend", node); }
  QCoro::Task<> aiExtendCode(MapNode node) override { return record("aiExtendCode", node); }
  QCoro::Task<> aiNote(MapNode node) override { return record("aiNote", node); }
  QCoro::Task<> aiChat(MapNode node) override { return record("aiChat", node); }
  QCoro::Task<> findPapers(MapNode node, QList<MapNode> nodes) override {
    return record("findPapers", node, QString::number(nodes.size()));
  }
  QCoro::Task<> shareBranch(MapNode node, QString branchTitle) override {
    return record("shareBranch", node, branchTitle);
  }
  QCoro::Task<> deleteNode(MapNode node) override { return record("deleteNode", node); }
  // Counted apart from `calls`, since there is no node to record.
  void deselect() override { ++deselected; }

 private:
  // A QCoro task runs at once up to its first suspension, so the entry is in `calls` when the
  // caller gets the task back. An action that is not held never suspends and returns a finished
  // task. The parameters are values because the coroutine may outlive the caller's arguments.
  QCoro::Task<> record(QString action, MapNode node, QString extra = {}) {
    calls.append({action, node, extra});
    if (held.contains(action)) co_await gate_.wait();
  }

  CoroutineWaiters gate_;
};

} // namespace corvane::test
