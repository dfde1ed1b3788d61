/*
 * Builds the two extend dialogs out of the editor's services and hands back a task for each that
 * completes after the dialog has closed. Both openers turn the services into what the dialog needs
 * through the two helpers, create it as a child of `from` and leave waiting and deletion to
 * showUntilClosed.
 */
#include "editor/screen/ui/extend_openers.h"

#include "ai/map/ui/extend_dialog.h"
#include "app/frame/dialog_closed.h"
#include "app/log/fire_and_forget.h"
#include "editor/screen/sheet_measurers.h"
#include "model/commands/undo_histories.h"

#include <QPointer>

namespace corvane {

namespace {

ExtendServices extendServices(const MapEditorServices& services) {
  SheetMeasurers* measurers = &services.measurers;
  return ExtendServices{.ai = *services.ai,
                        .histories = &services.histories,
                        .sheetLayout = [measurers](const QString& sheetId) -> NodeMeasurer& {
                          // Runs whenever the dialog asks for a layout, through the pointer
                          // captured above, so the measurers have to outlive the dialog.
                          return measurers->measurer(sheetId);
                        }};
}

ExtendDialogHooks dialogHooks(const MapEditorServices& services, QWidget* from) {
  ExtendDialogHooks hooks;
  hooks.links = services.urlLauncher;
  if (services.openAiSettings) {
    // The failure card's "Run diagnostics": the AI tab opens and tests the connection once.
    hooks.openAiSettings = [open = services.openAiSettings, page = QPointer<QWidget>(from)] {
      if (page) fireAndForget(open(page, true));
    };
  }
  return hooks;
}

QCoro::Task<> showUntilClosed(ExtendDialog* dialog) {
  // Becomes null if the dialog is destroyed during the wait, for instance together with its
  // parent, so it is not deleted a second time.
  const QPointer<ExtendDialog> shown(dialog);
  co_await dialogClosed(dialog);
  if (shown) shown->deleteLater();
}

} // namespace

QCoro::Task<> openExtendNodeDialog(const MapEditorServices& services, QWidget* from, MapNode node, QList<MapNode> sheetNodes,
                                   MapDocument map, QString sheetId) {
  return showUntilClosed(new ExtendNodeDialog(extendServices(services), std::move(node), std::move(sheetNodes), std::move(map),
                                              std::move(sheetId), dialogHooks(services, from), from));
}

QCoro::Task<> openExtendMapDialog(const MapEditorServices& services, QWidget* from, MapDocument map, QString sheetId) {
  return showUntilClosed(new ExtendMapDialog(extendServices(services), std::move(map), std::move(sheetId),
                                             dialogHooks(services, from), from));
}

} // namespace corvane
