/*
 * Builds the node action bar as a fixed sequence of plain values, reading from the input only the
 * collapsed flag, whether the node is the root and whether pasting is possible.
 */
#include "editor/screen/node_action_bar_buttons.h"

namespace corvane {

QList<NodeBarButton> nodeActionBarButtons(const NodeMenuInput& input) {
  using Icon = NodeActionIcon;
  // A collapsed node gets the Expand label and icon; the key stays the same, since one action
  // toggles both ways.
  const bool collapsed = input.node.collapsed;
  // Derives the element key from the action key, so add_child becomes node-action-add-child. The
  // key is copied first because replace changes the string in place.
  const auto button = [](const QString& key, const QString& tooltip, Icon icon, bool enabled = true) {
    return NodeBarButton{key, tooltip, icon, QStringLiteral("node-action-") + QString(key).replace('_', '-'), enabled};
  };
  // Popup buttons pass their element key explicitly because it does not follow from the action
  // key: ai_actions goes with node-action-ai-menu. They are enabled in every case.
  const auto popup = [](const QString& key, const QString& tooltip, Icon icon, const QString& elementKey) {
    return NodeBarButton{key, tooltip, icon, elementKey};
  };
  NodeBarButton deleteButton = button(QStringLiteral("delete"), QStringLiteral("Delete"), Icon::bin);
  deleteButton.destructive = true;
  return {
      button(QStringLiteral("rename"), QStringLiteral("Rename"), Icon::pencil),
      button(QStringLiteral("add_child"), QStringLiteral("Add child"), Icon::circledPlus),
      button(QStringLiteral("toggle_collapse"), collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
             collapsed ? Icon::unfoldMore : Icon::unfoldLess),
      button(QStringLiteral("style"), QStringLiteral("Style"), Icon::palette),
      button(QStringLiteral("cut"), QStringLiteral("Cut"), Icon::scissors, !input.isRoot),
      button(QStringLiteral("copy"), QStringLiteral("Copy"), Icon::copy, !input.isRoot),
      button(QStringLiteral("paste"), QStringLiteral("Paste"), Icon::clipboard, input.canPaste),
      deleteButton,
      NodeBarButton{},
      popup(node_bar_key::aiActions, QStringLiteral("AI actions"), Icon::sparkle,
            QStringLiteral("node-action-ai-menu")),
      popup(node_bar_key::manualEdits, QStringLiteral("Manual edits"), Icon::editNote,
            QStringLiteral("node-action-manual-edits-menu")),
      button(QStringLiteral("icons"), QStringLiteral("Edit icons"), Icon::emoji),
      button(QStringLiteral("properties"), QStringLiteral("Properties"), Icon::info),
      button(QStringLiteral("deselect"), QStringLiteral("Deselect"), Icon::close),
  };
}

} // namespace corvane
