#pragma once

#include "editor/screen/node_actions.h"
#include "editor/screen/node_menu_entry.h"
#include "editor/screen/ui/entry_popup.h"

#include <QList>

namespace corvane {

// Adds the node menu's entries and dividers to `popup`, with their glyphs in the popup's palette.
void addNodeMenuEntries(EntryPopup& popup, const QList<NodeMenuEntry>& entries);

// Shows `popup` at `globalPos` and, once it closed, starts what was chosen on the node `nodeId` as the sheet
// holds it then. Ends without effect when nothing was chosen or `owner` is no longer shown. Completes once
// the action started (the awaited ones once they finished) and gives the chosen key. The popup deletes itself
// after closing.
QCoro::Task<std::optional<QString>> runNodeMenu(EntryPopup* popup, QPoint globalPos, EntryPopup::Opening opening,
                                                QWidget* owner, NodeActions& actions, QString nodeId);

} // namespace corvane
