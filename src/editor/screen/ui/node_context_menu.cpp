/*
 * Fills a popup with one node's entries at construction; run then hands the popup itself to
 * runNodeMenu, which shows it, starts the choice and deletes it.
 */
#include "editor/screen/ui/node_context_menu.h"

#include "editor/screen/node_menu_entries.h"
#include "editor/screen/ui/node_menu_popup.h"

namespace corvane {

NodeContextMenu::NodeContextMenu(const NodeMenuInput& input, QWidget* page) : EntryPopup(page), nodeId_(input.node.id) {
  setObjectName(QStringLiteral("node_context_menu"));
  addNodeMenuEntries(*this, nodeContextMenuEntries(input));
}

QCoro::Task<std::optional<QString>> NodeContextMenu::run(QPoint globalPos, NodeActions& actions) {
  QWidget* page = parentWidget();
  // The task can outlive this menu, so it gets its own copy of the id.
  QString nodeId = nodeId_;
  return runNodeMenu(this, globalPos, Opening::below, page, actions, std::move(nodeId));
}

} // namespace corvane
