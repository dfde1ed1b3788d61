/*
 * Shows the research panel over an editor page and suspends the caller until the panel has
 * finished. The panel works on copies of the node and its sheet's nodes taken at opening, while a
 * callback reads the page's document again whenever a note needs its target. A QPointer to the
 * page's widget guards the callbacks that may be called after the page has gone.
 */
#include "editor/screen/ui/research_opener.h"

#include "ai/map/ui/node_research_panel.h"
#include "app/log/fire_and_forget.h"
#include "editor/actions/node_edit_context.h"
#include "editor/actions/ui/node_action_page.h"
#include "model/commands/undo_histories.h"
#include "storage/store/app_database.h"

#include <QCoroSignal>
#include <QPointer>

namespace corvane {

QCoro::Task<> openNodeResearchPanel(const MapEditorServices& services, NodeActionPage& page, MapNode node) {
  QWidget* over = page.pageWidget();
  const QPointer<QWidget> guard(over);
  ResearchServices research{*services.ai, &services.histories, {}};
  NodeActionPage* target = &page;
  // Looks the node up by id at each call, as it may have been edited or deleted since the panel
  // opened; none means that it is gone. `target` is a raw pointer, so the guard has to be tested
  // before it is used.
  research.freshTarget = [guard, target](const QString& nodeId) -> std::optional<ResearchNoteTarget> {
    if (!guard) return std::nullopt;
    const MapDocument& document = target->document();
    std::optional<MapNode> fresh = freshNode(document, nodeId);
    if (!fresh) return std::nullopt;
    return ResearchNoteTarget{std::move(*fresh), nodeEditContext(document, target->sheetIndex(), target->measurer())};
  };
  ResearchPanelHooks hooks;
  hooks.links = services.urlLauncher;
  hooks.clipboard = services.systemClipboard;
  hooks.database = &services.histories.database().connection();
  if (services.openAiSettings) {
    // The failure card's "Run diagnostics": the AI tab opens and tests the connection once.
    hooks.openAiSettings = [open = services.openAiSettings, guard] {
      if (guard) fireAndForget(open(guard, true));
    };
  }
  const MapDocument& document = page.document();
  // Has to come before the panel's construction, which moves `node` away.
  QList<MapNode> sheetNodes = document.nodesOnSheet(node.sheetId);
  QPointer<NodeResearchPanel> panel = new NodeResearchPanel(std::move(research), std::move(node), std::move(sheetNodes),
                                                            std::move(hooks), over);
  // Not window-modal: a blocked window would never report the tap outside that closes the panel.
  panel->show();
  co_await qCoro(panel.data(), &QDialog::finished);
  // The panel is a child of the page's widget and may have been destroyed with it, in which case
  // the pointer is null. The deletion is deferred because this code may resume from within the
  // panel's own signal.
  if (panel) panel->deleteLater();
}

} // namespace corvane
