#pragma once

#include "editor/screen/node_menu_entry.h"
#include "editor/screen/node_menu_input.h"

#include <QList>
#include <QString>

namespace corvane {

namespace node_bar_key {
// The two buttons that open a popup instead of starting an action.
inline const QString aiActions = QStringLiteral("ai_actions");
inline const QString manualEdits = QStringLiteral("manual_edits");
} // namespace node_bar_key

// One icon button of the node action bar, or the divider between the edit and the more buttons when the key
// is empty. Its key is the action it starts (as in the context menu) or one of the popup keys above.
struct NodeBarButton {
  QString key;
  QString tooltip;
  NodeActionIcon icon = NodeActionIcon::pencil;
  QString elementKey;
  bool enabled = true;
  bool destructive = false;

  bool isDivider() const { return key.isEmpty(); }
  bool operator==(const NodeBarButton&) const = default;
};

// The bar's thirteen buttons and its divider, in order. Unlike the context menu, the bar keeps Cut, Copy and
// Paste in place and disables them where they do not apply.
QList<NodeBarButton> nodeActionBarButtons(const NodeMenuInput& input);

} // namespace corvane
