#pragma once

#include "editor/screen/ui/map_editor_services.h"
#include "model/map_node.h"

#include <QCoroTask>

namespace corvane {

class NodeActionPage;

// AI research on `node` as the editor opens it: over the page, with the node's sheet; the note is
// saved to the node as the page holds it then, with the page's measurer. Completes once the panel
// closed. The editor's AI services and link launcher must be set.
QCoro::Task<> openNodeResearchPanel(const MapEditorServices& services, NodeActionPage& page, MapNode node);

} // namespace corvane
