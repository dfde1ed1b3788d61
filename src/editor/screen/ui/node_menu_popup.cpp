/*
 * Bridges node menu data and the generic popup: one function turns entries into popup rows, the
 * other shows the popup, waits and dispatches the chosen key. Since owner and popup may both
 * vanish during the wait, they are tracked by QPointer.
 */
#include "editor/screen/ui/node_menu_popup.h"

#include "app/frame/error_color.h"
#include "editor/actions/ui/node_action_page.h"
#include "editor/screen/ui/node_action_icons.h"

#include <QPointer>

namespace corvane {

void addNodeMenuEntries(EntryPopup& popup, const QList<NodeMenuEntry>& entries) {
  const QPalette& palette = popup.palette();
  for (const NodeMenuEntry& entry : entries) {
    if (entry.isDivider()) {
      popup.addDivider();
      continue;
    }
    const QColor tint = entry.destructive ? errorColor(palette) : QColor();
    MenuEntry shown;
    shown.key = entry.key;
    shown.icon = nodeActionIcon(entry.icon, palette, tint);
    shown.label = entry.label;
    shown.disabledReason = entry.disabledReason;
    shown.elementKey = entry.elementKey;
    shown.destructive = entry.destructive;
    popup.addEntry(std::move(shown));
  }
}

QCoro::Task<std::optional<QString>> runNodeMenu(EntryPopup* popup, QPoint globalPos, EntryPopup::Opening opening,
                                                QWidget* owner, NodeActions& actions, QString nodeId) {
  const QPointer<QWidget> guard(owner);
  const QPointer<EntryPopup> shown(popup);
  std::optional<QString> key = co_await popup->choose(globalPos, opening);
  // Deferred, as the popup may still be inside its own event handling when the wait ends.
  if (shown) shown->deleteLater();
  // The owner has to be checked before actions is used: the reference itself cannot tell whether
  // its object still lives.
  if (!key || !pageShown(guard)) co_return std::nullopt;
  const QString chosenKey = *key;
  QCoro::Task<> started = dispatchNodeAction(actions, chosenKey, nodeId);
  co_await std::move(started);
  co_return key;
}

} // namespace corvane
