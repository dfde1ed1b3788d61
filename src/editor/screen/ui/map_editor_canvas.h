#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "editor/actions/ui/node_action_page.h"
#include "editor/canvas_drop_commands.h"
#include "editor/screen/node_menu_input.h"
#include "editor/screen/ui/map_editor_services.h"
#include "editor/screen/ui/page_node_actions.h"
#include "model/map_document.h"
#include "model/node_measurer.h"
#include "view/canvas/map_view_state_store.h"

namespace corvane::sql {
template <class T>
class WatchedQuery;
} // namespace corvane::sql

namespace corvane {

class AiChangeBanner;
class FindInMapBar;
class FindInMapController;
class MapCanvas;
class MessageBarHost;
class NodeActionBar;

// The canvas page of one sheet of a map: the canvas with the page's selection, its overlays and the node actions
// started on it. One page per (map, sheet index); a change of sheet builds a new one. A document that arrives while a
// node is dragged or the node menu is open is laid out once they end.
class MapEditorCanvas : public QWidget, public NodeActionPage {
  Q_OBJECT
 public:
  MapEditorCanvas(MapEditorServices services, MessageBarHost& messages, std::unique_ptr<MapViewStateStore> viewStore,
                  const MapDocument& document, int sheetIndex, QWidget* parent = nullptr);
  ~MapEditorCanvas() override;

  // A newer document of the same map; `changedNodeIds` as the canvas takes them.
  void setDocument(const MapDocument& document, const std::optional<QSet<QString>>& changedNodeIds = std::nullopt);
  MapCanvas* canvas() const { return canvas_; }
  const MapSheet& shownSheet() const { return document_.sheets[sheetIndex_]; }
  QList<MapNode> shownNodes() const;
  // The back action: refused while a node is selected, which it clears instead.
  bool mayLeave();
  // While the node menu is open, new documents wait.
  void setMenuOpen(bool open);
  bool relayoutPending() const { return pending_.has_value(); }
  // What the node menus of `node` are built from, as the page stands now.
  NodeMenuInput menuInput(const MapNode& node) const;
  NodeActions& nodeActions() { return actions_; }
  // Opens the node's context menu at `globalPos`; completes once the chosen action has started.
  QCoro::Task<> openContextMenu(QString nodeId, QPoint globalPos);
  // Opens links of notes and nodes; null where the platform offers none.
  UrlLauncher* urlLauncher() const { return services_.urlLauncher; }
  const MapEditorServices& services() const { return services_; }
  // Opens AI research on a node over this page; empty when the editor has no AI.
  std::function<void(MapNode)> researchOpener();
  // The bar of actions on the selected node, or null.
  NodeActionBar* actionBar() const;
  // The find bar and the search of the shown sheet, or null without find in map.
  FindInMapBar* findBar() const { return findBar_; }
  FindInMapController* findController() const { return find_.get(); }
  AiChangeBanner* aiChangeBanner() const { return aiChangeBanner_; }

  // What node actions need of the page.
  QWidget* pageWidget() override { return this; }
  UndoHistories& histories() override { return services_.histories; }
  const MapDocument& document() const override { return document_; }
  int sheetIndex() const override { return sheetIndex_; }
  NodeEditContext editContext() override;
  NodeMeasurer& measurer() override { return *measurer_; }
  EditorClipboard& clipboard() override { return services_.clipboard; }
  void showMessage(const QString& text) override;
  void showActionMessage(const QString& text, const QString& actionLabel, std::function<void()> action) override;
  void setSelectedNodeId(std::optional<QString> nodeId) override;
  bool pasteMovePending() const override { return pasteMovePending_; }
  void markPasteMovePending() override { pasteMovePending_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // By value: the pending document it may be given is released here.
  void show(MapDocument document, const std::optional<QSet<QString>>& changedNodeIds = std::nullopt);
  void applyPendingWhenIdle();
  void applyTheme();
  void toggleCollapse(const QString& nodeId);
  // Follows the map's nodes with AI contributions: their badges, and the measurer that sizes them.
  void watchAiContributions();
  void showAiContributions(const QSet<QString>& ids);
  void refreshAiChanges();
  void followClipboard();
  void refreshActionBar();
  void startAction(const QString& key, const QString& nodeId);
  void setUpFind();
  void showFindState();
  // The embedding progress as a bottom sheet over the window.
  void showEmbeddingDetails();

  MapEditorServices services_;
  MessageBarHost& messages_;
  std::unique_ptr<MapViewStateStore> viewStore_;
  MapDocument document_;
  int sheetIndex_;
  NodeMeasurer* measurer_; // the sheet's, which outlives the page
  std::unique_ptr<CanvasDropCommands> drops_;
  MapCanvas* canvas_;
  bool menuOpen_ = false;
  bool pasteMovePending_ = false;
  // From the arrival of the map a cut was moved into until the clipboard is emptied after the frame.
  bool clipboardClearPending_ = false;
  std::optional<QSet<QString>> aiContributionIds_;
  std::unique_ptr<sql::WatchedQuery<QSet<QString>>> aiContributionsWatch_;
  std::optional<MapDocument> pending_;
  PageNodeActions actions_{*this};
  QPointer<NodeActionBar> actionBar_;
  std::shared_ptr<FindInMapController> find_;
  FindInMapBar* findBar_ = nullptr;
  AiChangeBanner* aiChangeBanner_ = nullptr;
  // The page follows the AI change markers and the map's history (which decides whether the
  // banner may offer Undo).
  int aiMarkersListener_ = -1;
  int historyListener_ = -1;
};

} // namespace corvane
