#pragma once

#include "model/laid_out_sheet.h"
#include "model/map_node.h"
#include "model/node_measurer.h"

#include <QList>
#include <QString>

#include <memory>

namespace corvane {

// What a node field command needs to move the neighbours of a node whose box changed: the shown
// sheet's nodes as the editor holds them, that sheet's root and the editor's measurer (which
// outlives the command's execute).
struct ResizeContext {
  QList<MapNode> sheetNodes;
  QString rootNodeId;
  NodeMeasurer* measurer = nullptr;
  // The run that laid `sheetNodes` out, where the editor holds one of that very list.
  std::shared_ptr<const LaidOutSheet> laidOut;
};

} // namespace corvane
