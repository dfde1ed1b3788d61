#pragma once

#include "editor/screen/node_actions.h"

namespace corvane {

class MapEditorCanvas;

// The node actions of one canvas page: the structural and clipboard actions and the editors run on
// the page; the features that are not part of the application yet say so in the message bar.
class PageNodeActions : public NodeActions {
 public:
  explicit PageNodeActions(MapEditorCanvas& page) : page_(page) {}

  QList<MapNode> currentSheetNodes() const override;

  QCoro::Task<> rename(MapNode node) override;
  QCoro::Task<> addChild(MapNode node) override;
  QCoro::Task<> toggleCollapse(MapNode node) override;
  QCoro::Task<> realignChildren(MapNode node) override;
  QCoro::Task<> cut(MapNode node) override;
  QCoro::Task<> copy(MapNode node) override;
  QCoro::Task<> paste(MapNode target, QList<MapNode> sheetNodes) override;
  QCoro::Task<> style(MapNode node) override;
  QCoro::Task<> icons(MapNode node) override;
  QCoro::Task<> properties(MapNode node) override;
  QCoro::Task<> analysisMarks(MapNode node) override;
  QCoro::Task<> note(MapNode node) override;
  QCoro::Task<> link(MapNode node) override;
  QCoro::Task<> tags(MapNode node) override;
  QCoro::Task<> attributes(MapNode node) override;
  QCoro::Task<> details(MapNode node) override;
  QCoro::Task<> aiExtend(MapNode node) override;
  QCoro::Task<> aiExtendCode(MapNode node) override;
  QCoro::Task<> aiNote(MapNode node) override;
  QCoro::Task<> aiChat(MapNode node) override;
  QCoro::Task<> findPapers(MapNode node, QList<MapNode> sheetNodes) override;
  QCoro::Task<> shareBranch(MapNode node, QString branchTitle) override;
  QCoro::Task<> deleteNode(MapNode node) override;
  void deselect() override;

 private:
  // Tells the user that the action's part of the application is not there yet.
  QCoro::Task<> notAvailable(const QString& reason);

  MapEditorCanvas& page_;
};

} // namespace corvane
