#pragma once

#include "ai/providers/jobs/ai_job.h"
#include "ai/providers/provider_catalogue.h"
#include "model/map_document.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

enum class ExtendKind { map, node };

// What one extend dialog grows: the whole map, or one node with the nodes of its sheet.
struct ExtendTarget {
  ExtendKind kind = ExtendKind::map;
  MapDocument map;
  QString sheetId;
  std::optional<MapNode> node;
  QList<MapNode> nodes;

  static ExtendTarget wholeMap(MapDocument map, QString sheetId);
  static ExtendTarget oneNode(MapNode node, QList<MapNode> sheetNodes, MapDocument map, QString sheetId);

  // The map title or the node text, as the title bar and the job label name it.
  QString subject() const;
  QString title() const;
  AiFeature feature() const;
  AiActivityKind jobKind() const;
  // How the busy notice names what the dialog waits to do.
  QString busyAction() const;
  // The history entry of `applied` changes.
  QString batchLabel(int applied) const;
};

} // namespace corvane
