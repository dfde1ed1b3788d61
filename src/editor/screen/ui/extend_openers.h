#pragma once

#include "editor/screen/ui/map_editor_services.h"
#include "model/map_document.h"

#include <QCoroTask>

class QWidget;

namespace corvane {

// The extend dialogs as the editor opens them, modal over `from`; each completes when its dialog
// closed. The editor's AI services must be set.
QCoro::Task<> openExtendNodeDialog(const MapEditorServices& services, QWidget* from, MapNode node, QList<MapNode> sheetNodes,
                                   MapDocument map, QString sheetId);
QCoro::Task<> openExtendMapDialog(const MapEditorServices& services, QWidget* from, MapDocument map, QString sheetId);

} // namespace corvane
