#pragma once

#include "editor/screen/ui/map_editor_services.h"
#include "model/map_document.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace corvane {

// Whether the editor can open a chat: its AI services, chat controllers and link launcher are set.
bool chatAvailable(const MapEditorServices& services);

// The chat about the map, or about `node` with the shown sheet's nodes as its context, pushed as
// a page onto the stack that holds `from`. Completes once it is shown; the chat must be available.
QCoro::Task<> openChatPanel(const MapEditorServices& services, QWidget* from, MapDocument map, std::optional<MapNode> node,
                            QList<MapNode> sheetNodes);

} // namespace corvane
