#pragma once

#include "model/map_node.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace corvane {

// The actions the node context menu and the node action bar start, implemented by the editor screen. Each
// receives the node as it stands when the action starts; the ones that wait for a dialog look it up again
// themselves when the dialog closes.
class NodeActions {
 public:
  virtual ~NodeActions() = default;

  // The shown sheet's nodes as they are now: every chosen action finds its node here again.
  virtual QList<MapNode> currentSheetNodes() const = 0;

  virtual QCoro::Task<> rename(MapNode node) = 0;
  virtual QCoro::Task<> addChild(MapNode node) = 0;
  virtual QCoro::Task<> toggleCollapse(MapNode node) = 0;
  virtual QCoro::Task<> realignChildren(MapNode node) = 0;
  virtual QCoro::Task<> cut(MapNode node) = 0;
  virtual QCoro::Task<> copy(MapNode node) = 0;
  virtual QCoro::Task<> paste(MapNode target, QList<MapNode> sheetNodes) = 0;
  virtual QCoro::Task<> style(MapNode node) = 0;
  virtual QCoro::Task<> icons(MapNode node) = 0;
  virtual QCoro::Task<> properties(MapNode node) = 0;
  virtual QCoro::Task<> analysisMarks(MapNode node) = 0;
  virtual QCoro::Task<> note(MapNode node) = 0;
  virtual QCoro::Task<> link(MapNode node) = 0;
  virtual QCoro::Task<> tags(MapNode node) = 0;
  virtual QCoro::Task<> attributes(MapNode node) = 0;
  virtual QCoro::Task<> details(MapNode node) = 0;
  virtual QCoro::Task<> aiExtend(MapNode node) = 0;
  virtual QCoro::Task<> aiExtendCode(MapNode node) = 0;
  virtual QCoro::Task<> aiNote(MapNode node) = 0;
  virtual QCoro::Task<> aiChat(MapNode node) = 0;
  virtual QCoro::Task<> findPapers(MapNode node, QList<MapNode> sheetNodes) = 0;
  // Opens the share dialog for the branch under `node`, titled `branchTitle`.
  virtual QCoro::Task<> shareBranch(MapNode node, QString branchTitle) = 0;
  virtual QCoro::Task<> deleteNode(MapNode node) = 0;
  virtual void deselect() = 0;
};

// Starts the action that `key` (a context-menu, action-bar or popup key) names on the node with `nodeId` as
// the sheet holds it now. Ends silently when the node is gone or the key names no action. The analysis-marks
// and extend-from-code actions are awaited; the others are started and run on by themselves.
QCoro::Task<> dispatchNodeAction(NodeActions& actions, QString key, QString nodeId);

} // namespace corvane
