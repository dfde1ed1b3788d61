#pragma once

#include "editor/screen/node_actions.h"
#include "editor/screen/node_menu_input.h"
#include "editor/screen/ui/entry_popup.h"

namespace corvane {

// The context menu of one node, built from what holds when it opens. `opened` and `closed` (of the popup)
// tell the canvas page when to hold back and then catch up on layouts.
class NodeContextMenu : public EntryPopup {
  Q_OBJECT

 public:
  NodeContextMenu(const NodeMenuInput& input, QWidget* page);

  // Opens at the pointer's global position and, once closed, starts the chosen action on the node as the
  // sheet holds it then; nothing when no entry was chosen or the page is gone. Completes when the action has
  // started and gives the chosen key. The menu deletes itself.
  QCoro::Task<std::optional<QString>> run(QPoint globalPos, NodeActions& actions);

 private:
  QString nodeId_;
};

} // namespace corvane
