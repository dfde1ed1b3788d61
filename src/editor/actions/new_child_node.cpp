/*
 * Fills in a new node in memory from its parent and the entered text; it stores nothing and leaves
 * the parent unchanged.
 */
#include "editor/actions/new_child_node.h"

#include <QUuid>

namespace corvane {

MapNode newChildNode(const MapNode& parent, const QString& enteredText, const QDateTime& now) {
  MapNode node;
  node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  node.mapId = parent.mapId;
  node.sheetId = parent.sheetId;
  node.parentId = parent.id;
  const QString text = enteredText.trimmed();
  node.text = text.isEmpty() ? QStringLiteral("New node") : text;
  // One timestamp serves both fields, so a new node's times are equal.
  node.createdAt = now;
  node.modifiedAt = now;
  return node;
}

} // namespace corvane
