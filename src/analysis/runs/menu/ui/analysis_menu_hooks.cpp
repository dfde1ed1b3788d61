/*
 * Fills the editor's hooks with the marks dialog, the menu entries and their runner, each lambda
 * keeping a copy of `services` whose referenced objects must outlive the hooks.
 */
#include "analysis/runs/menu/ui/analysis_menu_hooks.h"

#include "analysis/runs/menu/ui/analysis_marks_dialog.h"
#include "editor/screen/ui/analysis_editor_hooks.h"

namespace corvane {

void fillAnalysisMenuHooks(AnalysisEditorHooks& hooks, AnalysisMenuServices services) {
  hooks.marksDialog = showAnalysisMarksDialog;
  hooks.menuEntries = [services](const QString& mapId, const QString& sheetId, const QPalette& palette) {
    return analysisMenuPopupEntries(analysisMenuEntries(analysisMenuStateOf(services, mapId, sheetId)), palette);
  };
  // The hook passes the callback last, while the runner takes it before the sheet and the key.
  hooks.runMenuAction = [services](QWidget* from, QString mapId, QString sheetId, QString key,
                                   std::function<void(QString)> showSheet) {
    return runAnalysisMenuAction(services, from, std::move(mapId), std::move(showSheet), std::move(sheetId), std::move(key));
  };
}

} // namespace corvane
