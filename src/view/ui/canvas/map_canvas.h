#pragma once

#include "model/laid_out_sheet.h"
#include "model/list_copy_ahead.h"
#include "model/map_document.h"
#include "model/recycled_list.h"
#include "model/node_measurer.h"
#include "model/sheet_layout.h"
#include "model/sheet_relayout.h"
#include "view/canvas/analysis_live_state.h"
#include "view/canvas/canvas_theme.h"
#include "view/canvas/collapsed_badges.h"
#include "view/canvas/expand_chip.h"
#include "view/canvas/map_view_state_store.h"
#include "view/canvas/node_drag.h"
#include "view/canvas/node_view.h"
#include "view/canvas/spatial_index.h"
#include "view/canvas/view_animator.h"
#include "view/canvas/view_transform.h"
#include "view/paint/edge_painter.h"
#include "view/ui/canvas/edge_layer_cache.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class SavedViewKeeper;
class UrlLauncher;
class ZoomControls;

// What the canvas talks to; any of them may be missing (then that feature does nothing).
struct MapCanvasServices {
  MapViewStateStore* viewStore = nullptr;
  NodeDropHandler* dropHandler = nullptr;
  UrlLauncher* urlLauncher = nullptr;
  const AnalysisLiveState* analysis = nullptr;
};

// The overlays stacked over the scene, lowest first.
enum class CanvasOverlay { nodeActionBar, findBar, clipboardBanner, aiChangeBanner };

// One sheet of a map on a zoomable, pannable scene: connectors and relations, the node views,
// the expand chips, and the overlays on top. Painting and hit tests go through a spatial index
// so that only the nodes in view are touched; a change of selection or highlight repaints only
// the nodes it affects.
class MapCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit MapCanvas(MapCanvasServices services, QWidget* parent = nullptr);
  ~MapCanvas() override;

  // Shows sheet `sheetIndex` of `document`. A new map or sheet starts over (its remembered view
  // is read); the same sheet again is a reload that keeps the selected node (else the root)
  // where it is on screen, and the views of the nodes whose input did not change. With
  // `changedNodeIds`, the ids of every node written since the document shown before (as the
  // provider names what it patched), a reload compares only those nodes in full with the shown
  // ones; every node's id and place are still checked. Without them every node is compared.
  void setDocument(const MapDocument& document, int sheetIndex,
                   const std::optional<QSet<QString>>& changedNodeIds = std::nullopt);
  // The measurer of the shown sheet, shared with whoever else lays that sheet out and kept warm
  // between canvases; null: the canvas keeps its own. The canvas sets its base font and badge
  // set on it and has it keep its sizes by node id.
  void setMeasurer(NodeMeasurer* measurer);
  void setTheme(const CanvasTheme& theme);
  // The text style the nodes are measured and painted with.
  void setBaseFont(const QFont& font);
  void setAiContributionNodeIds(const QSet<QString>& ids);
  void setAiChangedNodeIds(const QSet<QString>& ids);
  const QSet<QString>& aiChangedNodeIds() const { return aiChangedIds_; }
  void setFindResults(const QSet<QString>& matches, const std::optional<QString>& current);
  void setClipboardHasContent(bool hasContent);
  // A branch cut to the editor clipboard from this sheet is left out of the layout until it is
  // pasted or the clipboard is cleared.
  void setCutBranchRootId(const std::optional<QString>& nodeId);
  void setBottomPanelHeight(double height);
  void setBranchColors(const QHash<QString, QColor>& colors);
  void setAnimationsEnabled(bool enabled);
  void setOverlay(CanvasOverlay slot, QWidget* widget);

  // The view.
  QTransform viewTransform() const;
  double scale() const { return scaleOf(viewTransform()); }
  void setViewTransform(const QTransform& matrix); // animated unless animations are off
  void zoomBy(double factor);
  void zoomIn() { zoomBy(zoom::stepIn); }
  void zoomOut() { zoomBy(zoom::stepOut); }
  void resetZoom();
  void fitToScreen();
  void centreOn(const QString& nodeId);
  ViewportInsets insets() const;
  bool viewAnimating() const { return animator_.animating(); }

  // Selection.
  std::optional<QString> selectedNodeId() const { return selected_; }
  void setSelectedNodeId(const std::optional<QString>& id);

  // What is shown, for the editor and tests. A node's view is built when it is first painted or
  // asked for here; null for a node without a place in the layout.
  const NodeView* nodeView(const QString& id) const;
  // The laid-out box of a shown node, without building its view.
  std::optional<QRectF> nodeBox(const QString& id) const;
  // Views built so far (for tests and benchmarks of the lazy building).
  int builtViewCount() const;
  const SheetLayout& sheetLayout() const { return layout_; }
  // The shown sheet's nodes as the document it was last given lists them, shared instead of
  // gathered again; none before the first layout or while a cut branch is left out of them.
  std::optional<QList<MapNode>> wholeSheetNodes() const;
  // The list `wholeSheetNodes` gives with the run that laid it out, for an edit of that list to
  // lay the sheet out again from; null where no such run is kept (stored points alone placed the
  // sheet, a relayout waits for a drag's end) or a cut branch is left out.
  std::shared_ptr<const LaidOutSheet> laidOutSheet() const;
  QString rootId() const { return rootId_; }
  const NodeDrag& drag() const { return drag_; }
  const std::vector<ExpandChip>& expandChips() const { return chips_; }
  const EdgePainter& edgeLayer() const { return *edges_; }
  const EdgeLayerCache& edgeLayerImage() const { return *edgeLayer_; }
  // Paints the connector layer through `kept`, which may hold the last frame of an earlier canvas
  // on the same sheet: at the same view, only what differs from that frame is painted again.
  void keepEdgeLayerIn(std::shared_ptr<EdgeLayerCache> kept);
  QPointF screenPointOf(QPointF scenePoint) const { return viewTransform().map(scenePoint); }
  QPointF scenePointOf(QPointF screenPoint) const { return viewTransform().inverted().map(screenPoint); }
  // Node views painted by the last frame (culling leaves the others out).
  int lastPaintedNodeCount() const { return lastPainted_; }
  // Frames painted so far (a benchmark waits for the next one).
  int paintedFrameCount() const { return paintedFrames_; }
  // Documents shown by laying the sheet out and building its shown nodes from scratch rather than
  // by patching the last ones (for tests).
  int rebuildCount() const { return rebuilds_; }
  ZoomControls* zoomControls() const { return zoomControls_; }
  SavedViewKeeper* savedViewKeeper() const { return keeper_.get(); }

 signals:
  void selectionChanged(const QString& nodeId); // empty: none
  void renameRequested(const QString& nodeId);
  void contextMenuRequested(const QString& nodeId, const QPoint& globalPos);
  void noteRequested(const QString& nodeId);
  void aiContributionsRequested(const QString& nodeId);
  void marksRequested(const QString& nodeId);
  void expandRequested(const QString& nodeId);
  void messageRequested(const QString& message);
  void undoRequested();
  void redoRequested();
  void viewTransformChanged();
  // Some find results are not among the nodes shown on this sheet: the find state should keep
  // only `kept`, and `current` when it is one of them.
  void findResultsNarrowed(const QSet<QString>& kept, const std::optional<QString>& current);
  // The pointer came onto the node `nodeId` (empty: onto none, off the canvas, or a press).
  void hoveredNodeChanged(const QString& nodeId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Press {
    QPointF screen;
    QPointF last;
    QString nodeId; // empty: on the background
    bool moved = false;
  };

  // One entry per node of sheetNodes_, at the node's own index (the drawing order), placed when
  // the node has a place in the layout: a fold shows or hides nodes without renumbering the
  // others. A placed node's view is built when first needed and kept across reloads that leave
  // its input alone.
  struct ShownNode {
    bool placed = false;
    // `size` was measured on the node as sheetNodes_ holds it now: a node hidden by a fold keeps
    // it until it changes, so showing it again measures nothing.
    bool sized = false;
    QSizeF size;
    // Built when first painted or asked for; held apart, since a view weighs more than a
    // kilobyte and most nodes of a large sheet never get one.
    mutable std::unique_ptr<NodeView> view;
  };

  // What a fold that filed every shown node anew (collapsing or expanding every branch) left
  // behind: the shown state before it, chips included, so that the fold back (expanding again, an
  // undo) takes it up instead of filing and resolving every node and connector again.
  struct FoldReturn {
    std::weak_ptr<EdgePainter> after; // the layer the fold made: while it is shown, nothing else changed
    std::vector<std::pair<int, MapNode>> before; // the slots the fold changed, their nodes as they were
    SheetLayout layout;
    QHash<QString, int> shownIndex;
    SpatialIndex index;
    std::vector<bool> placed; // per slot
    std::optional<EdgePainter> edges; // without its nodes
    std::vector<ExpandChip> chips;
    std::vector<CollapsedBadge> chipBadges;
  };

  const MapSheet* sheet() const;
  bool aiChangeBannerShown() const;
  NodeMeasurer& measurer();
  // A layout that a patch ran before it gave up, with the shown nodes it ran on: the new sheet's
  // nodes as shownSheetNodes picks them, patched into the kept list instead of copied.
  struct Relaid {
    SheetLayout layout;
    QList<MapNode> nodes;
    std::optional<KeptLayoutRun> kept;
    // The tree of `nodes` the layout ran over, where one was built: the next reshape takes it over.
    std::shared_ptr<const SheetTree> tree;
    // After a fold the patch compared the whole sheet for: the nodes it changed (by slot) as they
    // were shown, kept by the rebuild for the fold back without comparing every node again.
    std::optional<std::vector<std::pair<int, MapNode>>> foldedFrom;
  };
  // Starts painting the next frame's connector layer on other threads, while the caller goes on
  // (a reload before its commit stands waits for that commit): the frame that follows then copies
  // it instead of stroking every connector, where the layer changed.
  void paintLayerAhead();
  // Lays the sheet out (or takes `relaid`, run on the shown nodes already) and builds everything
  // shown.
  void rebuild(bool firstLayout, std::optional<Relaid> relaid = std::nullopt);
  // The shown sheet's nodes, without a cut branch.
  QList<MapNode> shownSheetNodes() const;
  // A reload that moves no node but those whose stored points changed: the changed nodes' sizes,
  // places, views and index entries, the relation ends and (when a node moved) the connectors are
  // patched; the layout run and the other views are skipped. A fold on a sheet of stored points
  // shows and hides nodes the same way when no other node moves. False, with nothing shown
  // changed, when other nodes may have to move; `laidOut` then holds the new sheet's layout and
  // nodes if it was run.
  bool patchInPlace(std::optional<Relaid>& laidOut);
  // A reload that adds, removes or re-parents nodes, or changes what places them: the sheet is laid
  // out again, and the nodes that appeared, went, changed or moved are patched (their slots,
  // sizes, views, index entries, anchors, boxes and connectors) while the others keep theirs. False,
  // with nothing shown changed, when the shown nodes cannot be matched up in order or too many
  // of them moved; `laidOut` then holds the new layout and nodes if it was run.
  bool patchReshaped(std::optional<Relaid>& laidOut);
  // What the layout's own arithmetic changes in the shown layout on a sheet of stored points: the
  // place of each edited node (by its place in the new list; none: no longer placed) and the
  // extent, the removed nodes losing theirs. Kept as a change, not a copy of every place.
  struct StoredPlacesEdit {
    std::vector<std::pair<int, std::optional<QPointF>>> places;
    QSizeF extent;
  };
  // On a sheet of stored points only: how the layout of `nodes`, the shown sheet with nodes added,
  // removed or changed (`earlierSlots` the place of each among the shown nodes or -1, `edited` the
  // added and changed ones), differs from the shown one; none when some node would then be
  // placed beside its parent, a fold or re-parent changes what is shown, or the sheet shifts.
  std::optional<StoredPlacesEdit> reshapedStoredPlaces(const QList<MapNode>& nodes,
                                                       const std::vector<int>& earlierSlots,
                                                       const std::vector<int>& edited,
                                                       const std::vector<qsizetype>& removed) const;
  // After a reshaping relayout that moved every node it did not name by `shift` (the sheet
  // shifted into its margin): the node index and the built views are moved by it (the anchors and
  // boxes with the patch's writes, `CentreBoxWrites`); the named nodes are patched after.
  void translateShown(QPointF shift);
  // Makes sheetNodes_ the list a patch writes versions of, with the copy made ahead of it where
  // there is one.
  void adoptShownSheet();
  // Where `refolded`, the layout after a fold, places every node by its stored point: the one
  // shift that takes each node shown before and after from its centre to its new one, exactly
  // (none moved: zero; a fold can shift the whole sheet into its margin). None when the nodes
  // did not all move alike.
  std::optional<QPointF> sharedShift(const SheetLayout& refolded) const;
  // Shows the nodes `refolded` places and hides the others, each one's size, view, index entry,
  // anchor and box, moves the nodes that stay by `shift`, and makes it the layout.
  void applyRefold(SheetLayout refolded, QPointF shift, AnchorMap& anchors, BoxMap& boxes);
  // The same for a fold after which every shown node is filed anew: shown nodes, index, anchors
  // and boxes start empty. `alongside` runs once the anchors and boxes are filled, while the
  // shown nodes' table and index may still be filed on another thread: it must read neither.
  void fileRefoldedAnew(SheetLayout refolded, AnchorMap& anchors, BoxMap& boxes, const std::function<void()>& alongside);
  // Whether the fold that changed the nodes at `changed` (ascending slots) to `fresh` (each with
  // its size in `measured`, filled here for the nodes shown before the last fold) brings the sheet
  // back to what it showed before that fold, as `foldReturn_` holds it.
  bool foldsBack(const std::vector<int>& changed, const std::vector<const MapNode*>& fresh,
                 std::vector<QSizeF>& measured);
  // Moves the layout, the shown nodes' index and places and the node index out, for a fold back.
  FoldReturn takeShownState();
  // On a sheet of stored points only (`SheetLayout::placedBeside` 0): the new centres of the
  // changed nodes in `changed` (indexes into `nodes`, the new sheet) that moved, and the new
  // extent; none when the whole sheet shifts.
  std::optional<SheetLayout> movedStoredPlaces(const QList<MapNode>& nodes, const std::vector<int>& changed) const;
  // Pans the view so that the node, at `before` in the last layout, stays where it was on screen.
  void keepOnScreen(const QString& nodeId, QPointF before);
  // The shown nodes of the new layout; views in `kept` whose input is unchanged but for the
  // centre are moved over.
  void rebuildShown(QHash<QString, NodeView> kept);
  void dropViews(const std::function<bool(const NodeView&)>& stale);
  NodeViewInput inputOf(int shownIndex) const;
  const NodeView& viewAt(int shownIndex) const;
  NodeView* builtView(const QString& id);
  const QString& idAt(int shownIndex) const { return sheetNodes_[shownIndex].id; }
  QPointF centreAt(int shownIndex) const;
  QRectF boxAt(int shownIndex) const;
  // The box with the widest margin its view may paint: what the node index holds.
  QRectF reachAt(int shownIndex) const;
  // The reach of the node at `shownIndex` whose box is `box`.
  QRectF reachOf(int shownIndex, const QRectF& box) const;
  void rebuildIndex();
  void rebuildEdges();
  // Both at once: the node index is filed on another thread while the connector layer is built,
  // since neither reads what the other writes.
  void rebuildIndexAndEdges();
  // The edge layer of the nodes in `moving` (`movingPart`) or of all the others; with no set,
  // of every node.
  std::unique_ptr<EdgePainter> makeEdges(const QSet<QString>* moving, bool movingPart) const;
  void rebuildRelationLabels();
  void rebuildChips();
  // The chips beside the nodes in `resized` put beside their new boxes.
  void moveChipsOf(const QSet<QString>& resized);
  NodeHighlights highlightsOf(const QString& id) const;
  void refreshHighlights(const QSet<QString>& ids);
  void updateNodes(const QSet<QString>& ids);
  void applyFirstView();
  void layoutOverlays();
  void onTransformChanged();
  void keepOnScreenAfterResize(QSizeF oldSize);
  int viewIndexAt(QPointF scenePoint) const;
  const ExpandChip* chipAt(QPointF scenePoint) const;
  void startDrag(const QString& nodeId);
  void updateDrag(QPointF screenDelta);
  void finishDrag();
  void handleTap(const QString& nodeId, QPointF scenePoint);
  void pinch(QPointF focus, double factor);
  void setHovered(const QString& nodeId);
  void paintHintCard(QPainter& painter);
  void paintLabelsAndChips(QPainter& painter, const QRectF& visible);
  QTransform shownTransform() const;

  MapCanvasServices services_;
  CanvasTheme theme_ = CanvasTheme::light();
  QFont baseFont_;
  MapDocument document_;
  int sheetIndex_ = -1;
  QString mapId_;
  QString sheetId_;
  QString rootId_;
  QList<MapNode> sheetNodes_;
  RecycledList<MapNode> recycledSheet_; // the versions of sheetNodes_ a patch writes into
  // A copy of sheetNodes_ as a rebuild took them, for the first patch to write into: wanted from
  // the rebuild until a patch adopts the list, made once no frame was painted for a while (folds
  // and sheet switches in a row, whose frames it would slow, take none).
  ListCopyAhead<MapNode> sheetCopyAhead_;
  bool sheetCopyWanted_ = false;
  QTimer sheetCopyTimer_;
  // The parent lookups of sheetNodes_ once a fold or a reshaping patch laid them out, kept while
  // their ids and parents stay (a fold, a rename): the next fold's layout takes them over.
  std::optional<SheetTree> sheetTree_;
  // While a reload is patched: the nodes its document names as written, when it names them,
  // and by slot whether a placed node is named (empty where the table by id cannot tell: looked
  // up once per name through that table, not once per node; a hidden node's own id is looked up).
  const QSet<QString>* namedChanges_ = nullptr;
  std::vector<bool> namedSlots_;
  bool hiddenNamedBySlot_ = false; // namedSlots_ marks the hidden nodes' names too
  // Where the in-place patch of this reload met a node whose id is not the shown one's there (an
  // add or a delete): the sheet's nodes before it, matched in order, so that the reshape patch
  // goes on from there instead of walking them again. Where it matched every node and left the
  // reload to the reshape patch all the same (a fold or a new size where nodes stand beside their
  // parents), the whole sheet with the slots that differ.
  struct MatchedRun {
    qsizetype documentIndex = 0; // in the document's nodes, of the node that parted (or their count)
    std::vector<const MapNode*> fresh;
    std::vector<int> changed; // with every node matched: ascending slots whose node differs
  };
  std::optional<MatchedRun> matchedRun_;
  void markNamedSlots();
  // Whether the node of the new document may differ from the shown node of its id at `earlierSlot`.
  bool differs(const MapNode& node, int earlierSlot) const;
  NodeMeasurer* sharedMeasurer_ = nullptr;
  NodeMeasurer ownMeasurer_;
  SheetLayout layout_;
  // The tables of the run that placed layout_ over sheetNodes_ where it placed nodes beside their
  // parents: a reshaping edit lays out again only what it reached. Dropped whenever layout_ is
  // set otherwise.
  // Shared with the laid-out sheets handed to edits, which outlive a reload.
  std::shared_ptr<const KeptLayoutRun> keptRun_;
  bool laidOut_ = false;
  bool firstViewApplied_ = false;
  bool relayoutDeferred_ = false; // sizes changed during a drag

  std::vector<ShownNode> shown_;
  QHash<QString, int> shownIndex_; // the placed nodes

  QSet<QString> staleIds_;
  SpatialIndex index_;
  std::shared_ptr<EdgePainter> edges_;
  std::optional<FoldReturn> foldReturn_;
  // A fold the patch left to the rebuild: the rebuild keeps what was shown for the fold back.
  bool foldedAside_ = false;
  std::shared_ptr<EdgeLayerCache> edgeLayer_ = std::make_shared<EdgeLayerCache>();
  // While a branch is dragged its own connectors and relations are redrawn on every step, the
  // rest of the layer stays as it was at the drag's start.
  std::unique_ptr<EdgePainter> movingEdges_;
  mutable quint64 edgeToken_ = 0;
  std::vector<ExpandChip> chips_;
  std::vector<CollapsedBadge> chipBadges_; // what each chip was made from
  struct RelationLabel {
    QString text;
    QPointF centre;
  };
  std::vector<RelationLabel> relationLabels_;
  std::optional<QString> selected_;
  QSet<QString> aiContributionIds_;
  QSet<QString> aiChangedIds_;
  QSet<QString> findMatches_;
  std::optional<QString> currentFind_;
  QHash<QString, QColor> branchColors_;
  bool clipboardHasContent_ = false;
  std::optional<QString> cutBranchRootId_;
  double bottomPanelHeight_ = 0;

  ViewAnimator animator_;
  NodeDrag drag_;
  std::optional<Press> press_;
  // The node under a pointer that moves without a button; a press keeps it but reports none, so
  // that only coming onto a node again counts as entering it.
  QString hovered_;
  std::optional<QTransform> keptTransform_; // pinch
  QPointF pinchFocus_;
  std::unique_ptr<SavedViewKeeper> keeper_;
  ZoomControls* zoomControls_;
  std::array<QPointer<QWidget>, 4> overlays_;
  int lastPainted_ = 0;
  int paintedFrames_ = 0;
  int rebuilds_ = 0;
};

} // namespace corvane
