#pragma once

#include "analysis/runs/menu/analysis_menu_entries.h"
#include "editor/screen/ui/menu_entry.h"

#include <QCoroTask>
#include <QList>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace corvane {

class AnalysisActions;
class MapAnalysisOverviewProvider;

// What the map menu's analysis entries read and run on.
struct AnalysisMenuServices {
  AnalysisActions& actions;
  MapAnalysisOverviewProvider& overviews;
};

// How the menu stands for the map and its shown sheet (empty: none) as the services hold it now.
AnalysisMenuState analysisMenuStateOf(const AnalysisMenuServices& services, const QString& mapId, const QString& sheetId);

// The analysis entries as the editor's popup shows them, drawn in `palette`.
QList<MenuEntry> analysisMenuPopupEntries(const QList<AnalysisMenuEntry>& entries, const QPalette& palette);

// Runs the menu entry `entryId` for the map over `from`: the question before code leaves the
// computer where code is sent, then the action. A refusal is shown in the screen's message bar;
// after one of the two folder-moved refusals the bar offers "Choose the new location…", which
// points the map at the chosen folder and runs the same entry again. `showSheet` is called with the
// new sheet of an analysis under another lens. Completes once the action has run.
QCoro::Task<> runAnalysisMenuAction(AnalysisMenuServices services, QWidget* from, QString mapId,
                                    std::function<void(QString sheetId)> showSheet, QString sheetId, QString entryId);

} // namespace corvane
