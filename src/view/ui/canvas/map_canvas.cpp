#include "view/ui/canvas/map_canvas.h"

#include "model/release_off_thread.h"
#include "model/text_layout.h"
#include "view/canvas/alike_in_step.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/collapsed_badges.h"
#include "view/canvas/overlay_geometry.h"
#include "view/canvas/saved_view_keeper.h"
#include "view/paint/centre_box_writes.h"
#include "view/paint/connector_path.h"
#include "view/ui/canvas/banded_paint.h"
#include "view/ui/canvas/sheet_nodes_in_parts.h"
#include "view/ui/canvas/zoom_controls.h"

#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace {

// Ids that every parent id of a sheet is looked up among: against a few, comparing costs less than
// hashing each id looked up.
class FewOrManyIds {
 public:
  explicit FewOrManyIds(QStringList ids) : isFew_(ids.size() <= 8) {
    if (isFew_)
      few_ = std::move(ids);
    else
      many_ = QSet<QString>(ids.cbegin(), ids.cend());
  }
  bool contains(const QString& id) const { return isFew_ ? few_.contains(id) : many_.contains(id); }

 private:
  bool isFew_;
  QStringList few_;
  QSet<QString> many_;
};

// `into` (ascending) with `more` merged in, each slot once: half a sheet can move, and these are
// mostly in order already.
void mergeAscending(std::vector<int>& into, std::vector<int> more) {
  if (!std::is_sorted(more.begin(), more.end())) std::sort(more.begin(), more.end());
  const auto middle = into.insert(into.end(), more.begin(), more.end());
  std::inplace_merge(into.begin(), middle, into.end());
  into.erase(std::unique(into.begin(), into.end()), into.end());
}

constexpr double keepPlaceTolerance = 0.01;
constexpr double resizeMargin = 24;
// Slots a thread takes at least in a pass over the shown nodes (their rebuild, a reshape's moves):
// fewer cost more to hand out than they save.
constexpr qsizetype lookupsPerPart = 2048;

// Whether the layout reads the two nodes alike but for their sizes, stored points and folds:
// their parent, side, kind and analysis key.
bool sameTreeInputsButFold(const MapNode& a, const MapNode& b) {
  return a.parentId == b.parentId && a.positionSide == b.positionSide && a.nodeType == b.nodeType &&
         analysisKeyOf(a) == analysisKeyOf(b);
}

// Whether a fold from `before` shown nodes to `after` files every shown node anew: where it hides
// most of what was shown (a collapse of every branch) or most of what is shown comes back (an
// expand of every branch), that costs less than taking each hidden one out or putting each new
// one in.
bool refoldFilesAnew(qsizetype before, qsizetype after) { return after * 2 < before || before * 2 < after; }

// Moves each entry to its slot in `slotNow` (-1: dropped; the entries that stay keep their
// order) in place, each once, and leaves the slots no entry moved to empty. The entries are
// large: a fresh vector of them would cost more than the edit that reshaped the sheet.
template <class Entry>
void moveToSlots(std::vector<Entry>& entries, const std::vector<int>& slotNow, size_t size) {
  size_t kept = 0;
  for (size_t was = 0; was < slotNow.size(); ++was) {
    if (slotNow[was] < 0) continue;
    if (kept != was) entries[kept] = std::move(entries[was]);
    ++kept;
  }
  entries.resize(size);
  size_t write = size;
  for (size_t was = slotNow.size(); was-- > 0;) {
    if (slotNow[was] < 0) continue;
    --kept;
    while (write > size_t(slotNow[was]) + 1) entries[--write] = Entry{};
    if (--write != kept) entries[write] = std::move(entries[kept]);
  }
  while (write > 0) entries[--write] = Entry{};
}

// How many entries from the first on are alike by `same(k)`, up to `count`, long runs compared in
// parts on the bands' threads.
template <class Same>
qsizetype alikeOnBands(qsizetype count, const Same& same) {
  return alikeInStep(count, same, lookupsPerPart, QThread::idealThreadCount(), runInParts);
}

// How far on a walk of the shown nodes and the new sheet's side by side looks for the node it
// stands at in the other list.
constexpr qsizetype sideBySideReach = 64;

// The shown nodes' slots of the new sheet's nodes (-1: added) where an edit removed or added a
// few nodes here and there, found by walking both lists side by side instead of looking each of
// thousands of nodes up by id. None when the lists part for longer than the walk looks ahead, or
// when a node seems to have changed places: the lookup by id then decides.
std::optional<std::vector<int>> slotsSideBySide(const std::vector<const MapNode*>& fresh, const QList<MapNode>& shown) {
  std::vector<int> earlier;
  earlier.reserve(fresh.size());
  QSet<QString> removed;
  QSet<QString> added;
  const qsizetype freshCount = qsizetype(fresh.size());
  qsizetype i = 0;
  qsizetype p = 0;
  while (i < freshCount && p < shown.size()) {
    const qsizetype alike = alikeOnBands(std::min(freshCount - i, shown.size() - p),
                                         [&](qsizetype k) { return fresh[size_t(i + k)]->id == shown[p + k].id; });
    if (alike > 0) {
      for (qsizetype k = 0; k < alike; ++k) earlier.push_back(int(p + k));
      i += alike;
      p += alike;
      continue;
    }
    // The nearer of the two: the new node that far on among the shown ones (those before it
    // removed), or the shown node that far on among the new ones (those before it added). A node
    // that changed places shows as both removed and added, and the check at the end catches it.
    qsizetype ahead = 0;
    qsizetype behind = 0;
    for (qsizetype k = 1; k <= sideBySideReach && !ahead && !behind; ++k) {
      if (p + k < shown.size() && shown[p + k].id == fresh[size_t(i)]->id) ahead = k;
      if (i + k < freshCount && fresh[size_t(i + k)]->id == shown[p].id) behind = k;
    }
    if (ahead > 0 && behind > 0) return std::nullopt;
    // Past a quarter of the sheet changed the patch gives up anyway.
    if ((removed.size() + added.size()) * 4 > shown.size()) return std::nullopt;
    if (ahead > 0) {
      for (qsizetype k = 0; k < ahead; ++k) removed.insert(shown[p + k].id);
      p += ahead;
    } else if (behind > 0) {
      for (qsizetype k = 0; k < behind; ++k) {
        added.insert(fresh[size_t(i + k)]->id);
        earlier.push_back(-1);
      }
      i += behind;
    } else {
      return std::nullopt;
    }
  }
  for (; p < shown.size(); ++p) removed.insert(shown[p].id);
  for (; i < freshCount; ++i) {
    added.insert(fresh[size_t(i)]->id);
    earlier.push_back(-1);
  }
  if (added.intersects(removed)) return std::nullopt;
  return earlier;
}

} // namespace

MapCanvas::MapCanvas(MapCanvasServices services, QWidget* parent)
    : QWidget(parent), services_(services), zoomControls_(new ZoomControls(this)) {
  setObjectName(QStringLiteral("map_canvas"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  grabGesture(Qt::PinchGesture);
  connect(&animator_, &ViewAnimator::changed, this, &MapCanvas::onTransformChanged);
  connect(zoomControls_, &ZoomControls::zoomInRequested, this, &MapCanvas::zoomIn);
  connect(zoomControls_, &ZoomControls::zoomOutRequested, this, &MapCanvas::zoomOut);
  connect(zoomControls_, &ZoomControls::resetRequested, this, &MapCanvas::resetZoom);
  // Whether the AI change banner gives way to the analysis's own progress depends on the run.
  if (services_.analysis) connect(services_.analysis, &AnalysisLiveState::changed, this, &MapCanvas::layoutOverlays);
  connect(zoomControls_, &ZoomControls::fitRequested, this, &MapCanvas::fitToScreen);
  sheetCopyTimer_.setSingleShot(true);
  sheetCopyTimer_.setInterval(300);
  connect(&sheetCopyTimer_, &QTimer::timeout, this, [this] {
    if (std::exchange(sheetCopyWanted_, false)) sheetCopyAhead_.start(sheetNodes_);
  });
}

MapCanvas::~MapCanvas() = default;

const MapSheet* MapCanvas::sheet() const {
  if (sheetIndex_ < 0 || sheetIndex_ >= document_.sheets.size()) return nullptr;
  return &document_.sheets[sheetIndex_];
}

void MapCanvas::setDocument(const MapDocument& document, int sheetIndex,
                            const std::optional<QSet<QString>>& changedNodeIds) {
  const QString sheetId =
      sheetIndex >= 0 && sheetIndex < document.sheets.size() ? document.sheets[sheetIndex].id : QString();
  const bool sameSheet = laidOut_ && document.id == mapId_ && sheetId == sheetId_;
  releaseOffThread(std::exchange(document_.nodes, {}));
  document_ = document;
  sheetIndex_ = sheetIndex;
  if (!sameSheet) {
    mapId_ = document.id;
    sheetId_ = sheetId;
    selected_.reset();
    firstViewApplied_ = false;
    laidOut_ = false;
    keeper_ =
        std::make_unique<SavedViewKeeper>(services_.viewStore, mapId_, sheetId_, [this]() -> std::optional<SavedView> {
          const auto root = layout_.positions.constFind(rootId_);
          if (root == layout_.positions.cend()) return std::nullopt;
          return viewCentreAndScale(animator_.transform(), QSizeF(size()), *root);
        });
  }
  // A reload means the store has what the last drop wrote: draw from the layout again.
  const bool dropShown = drag_.hasPending();
  drag_.clearPending();
  std::optional<Relaid> relaid;
  foldedAside_ = false;
  namedChanges_ = changedNodeIds ? &*changedNodeIds : nullptr;
  markNamedSlots();
  const bool patched = sameSheet && !dropShown && (patchInPlace(relaid) || (!relaid && patchReshaped(relaid)));
  namedChanges_ = nullptr;
  matchedRun_.reset();
  if (patched)
    foldedAside_ = false;
  else
    rebuild(!sameSheet, std::move(relaid));
  paintLayerAhead();
}

void MapCanvas::paintLayerAhead() {
  // A view on its way elsewhere or a dragged root would not be the next frame's.
  if (!edges_ || shownIndex_.isEmpty() || !isVisible() || animator_.animating() || drag_.active()) return;
  edgeLayer_->paintAhead(rect(), theme_.page, shownTransform(), edges_);
}

void MapCanvas::markNamedSlots() {
  namedSlots_.clear();
  hiddenNamedBySlot_ = false;
  if (!namedChanges_ || shown_.size() != size_t(sheetNodes_.size())) return;
  // The table by id names each placed slot once only where no two placed nodes share an id.
  const auto placed = std::count_if(shown_.begin(), shown_.end(), [](const ShownNode& entry) { return entry.placed; });
  if (qsizetype(placed) != shownIndex_.size()) return;
  namedSlots_.assign(shown_.size(), false);
  // The hidden nodes' names are found through the sheet's tree where it files every node of the
  // shown list once: with most of a sheet folded away, each name is looked up rather than each
  // hidden node.
  hiddenNamedBySlot_ = sheetTree_ && &sheetTree_->nodes() == &sheetNodes_ && sheetTree_->idsAreDistinct();
  for (const QString& id : *namedChanges_) {
    if (const auto at = shownIndex_.constFind(id); at != shownIndex_.cend())
      namedSlots_[size_t(*at)] = true;
    else if (const int hidden = hiddenNamedBySlot_ ? sheetTree_->indexOf(id) : -1; hidden >= 0)
      namedSlots_[size_t(hidden)] = true;
  }
}

bool MapCanvas::differs(const MapNode& node, int earlierSlot) const {
  if (namedChanges_) {
    const bool bySlot = !namedSlots_.empty() && (hiddenNamedBySlot_ || shown_[size_t(earlierSlot)].placed);
    const bool named = bySlot ? namedSlots_[size_t(earlierSlot)] : namedChanges_->contains(node.id);
    if (!named) return false;
  }
  return !(node == std::as_const(sheetNodes_)[earlierSlot]);
}

void MapCanvas::setMeasurer(NodeMeasurer* measurer) {
  if (measurer == sharedMeasurer_) return;
  sharedMeasurer_ = measurer;
  if (laidOut_) rebuild(false);
}

NodeMeasurer& MapCanvas::measurer() {
  NodeMeasurer& held = sharedMeasurer_ ? *sharedMeasurer_ : ownMeasurer_;
  // A measurer of another font measures other sizes; one of the same font stays warm, whatever
  // its badge set.
  if (held.baseTextStyle() != baseFont_)
    held = NodeMeasurer(baseFont_, aiContributionIds_);
  else if (held.badgeNodeIds() != aiContributionIds_)
    held.setBadgeNodeIds(aiContributionIds_);
  held.keepSizesById();
  return held;
}

void MapCanvas::setTheme(const CanvasTheme& theme) {
  if (edges_ && theme == theme_) return;
  theme_ = theme;
  zoomControls_->setColors(theme.panel, theme.onSurface);
  dropViews([](const NodeView&) { return true; });
  rebuildEdges();
  update();
}

void MapCanvas::setBaseFont(const QFont& font) {
  if (font == baseFont_) return;
  baseFont_ = font;
  // Every view lays its text out in the font.
  dropViews([](const NodeView&) { return true; });
  if (laidOut_) rebuild(false);
}

void MapCanvas::setAiContributionNodeIds(const QSet<QString>& ids) {
  if (ids == aiContributionIds_) return;
  aiContributionIds_ = ids;
  // The AI badge changes the measured sizes: measure and lay the sheet out again, but not under
  // a node being dragged.
  if (drag_.active())
    relayoutDeferred_ = true;
  else if (laidOut_)
    rebuild(false);
}

void MapCanvas::setAiChangedNodeIds(const QSet<QString>& ids) {
  const QSet<QString> touched = (aiChangedIds_ - ids) + (ids - aiChangedIds_);
  aiChangedIds_ = ids;
  refreshHighlights(touched);
  layoutOverlays();
}

void MapCanvas::setFindResults(const QSet<QString>& matches, const std::optional<QString>& current) {
  QSet<QString> touched = (findMatches_ - matches) + (matches - findMatches_);
  if (currentFind_) touched.insert(*currentFind_);
  if (current) touched.insert(*current);
  const bool movedOn = current && current != currentFind_;
  findMatches_ = matches;
  currentFind_ = current;
  refreshHighlights(touched);
  QSet<QString> kept;
  for (const QString& id : matches)
    if (shownIndex_.contains(id)) kept.insert(id);
  if (kept.size() != matches.size()) {
    const std::optional<QString> keptCurrent = current && kept.contains(*current) ? current : std::nullopt;
    QTimer::singleShot(0, this, [this, kept, keptCurrent] { emit findResultsNarrowed(kept, keptCurrent); });
  }
  if (movedOn) {
    // Centre after the frame, and only while the canvas still exists.
    QTimer::singleShot(0, this, [this, id = *current] { centreOn(id); });
  }
}

void MapCanvas::setClipboardHasContent(bool hasContent) {
  clipboardHasContent_ = hasContent;
  layoutOverlays();
}

void MapCanvas::setCutBranchRootId(const std::optional<QString>& nodeId) {
  if (nodeId == cutBranchRootId_) return;
  cutBranchRootId_ = nodeId;
  if (laidOut_) rebuild(false);
}

void MapCanvas::setBottomPanelHeight(double height) {
  bottomPanelHeight_ = height;
  layoutOverlays();
}

void MapCanvas::setBranchColors(const QHash<QString, QColor>& colors) {
  if (colors == branchColors_) return;
  branchColors_ = colors;
  // Only the views whose colour changed are built again, when next painted.
  dropViews([this](const NodeView& view) {
    const auto colour = branchColors_.constFind(view.node().id);
    return view.input().branchColor != (colour == branchColors_.cend() ? std::nullopt : std::optional(*colour));
  });
  if (edges_ && !movingEdges_) {
    // The connectors keep their ends: only those whose colour changed are filed anew.
    EdgePainterInput input = edges_->input();
    input.connectorColors = branchColors_;
    input.changeToken = ++edgeToken_;
    releaseOffThread(std::exchange(edges_, std::make_shared<EdgePainter>(EdgePainter::refiled(std::move(input), *edges_))));
  } else {
    rebuildEdges();
  }
  update();
}

void MapCanvas::setAnimationsEnabled(bool enabled) { animator_.setAnimationsEnabled(enabled); }

void MapCanvas::setOverlay(CanvasOverlay slot, QWidget* widget) {
  auto& held = overlays_[size_t(slot)];
  if (held && held != widget) held->hide();
  held = widget;
  if (widget) widget->setParent(this);
  // Keep the stacking order: zoom controls lowest, then the slots in their order.
  zoomControls_->raise();
  for (const auto& overlay : overlays_)
    if (overlay) overlay->raise();
  layoutOverlays();
}

QList<MapNode> MapCanvas::shownSheetNodes() const {
  const MapSheet* shown = sheet();
  QList<MapNode> nodes = shown ? sheetNodesInParts(document_, shown->id) : QList<MapNode>();
  const QString rootId = shown ? shown->rootNodeId : QString();
  if (cutBranchRootId_ && *cutBranchRootId_ != rootId) {
    const QSet<QString> cut = subtreeIds(*cutBranchRootId_, nodes, rootId);
    nodes.removeIf([&](const MapNode& node) { return cut.contains(node.id); });
  }
  return nodes;
}

bool MapCanvas::patchInPlace(std::optional<Relaid>& laidOut) {
  const MapSheet* shown = sheet();
  if (!shown || !edges_ || drag_.active() || relayoutDeferred_ || shown->rootNodeId != rootId_) return false;
  // Every shown node is compared with the sheet's node in the new document, in order, without
  // copying the sheet: only the changed ones are written into the kept list.
  std::vector<int> changed;
  std::vector<const MapNode*> fresh; // in the document, per changed node
  bool pointsMoved = false;
  bool foldsChanged = false;
  const bool mayFoldBack = foldReturn_ && foldReturn_->after.lock() == edges_;
  const auto compare = [&](int i, const MapNode& node) {
    const MapNode& was = std::as_const(sheetNodes_)[i];
    if (node.id != was.id) return false;
    if (!differs(node, i)) return true;
    if (!sameTreeInputsButFold(node, was)) return false;
    if (node.collapsed != was.collapsed) {
      // Where nodes are placed beside their parents a fold moves their neighbours: only a fold
      // back is patched here; any other fold is left to the reshape patch, handed what is compared
      // here.
      if (layout_.placedBeside != 0 && !mayFoldBack) foldedAside_ = true;
      foldsChanged = true;
    }
    pointsMoved = pointsMoved || node.positionX != was.positionX || node.positionY != was.positionY;
    changed.push_back(i);
    fresh.push_back(&node);
    return true;
  };
  // With a cut branch left out, the shown nodes are picked as a rebuild picks them.
  const std::optional<QList<MapNode>> picked = cutBranchRootId_ ? std::optional(shownSheetNodes()) : std::nullopt;
  const QList<MapNode>& candidates = picked ? *picked : document_.nodes;
  int next = 0;
  std::vector<const MapNode*> matched;
  matched.reserve(picked ? 0 : size_t(sheetNodes_.size()));
  for (qsizetype k = 0; k < candidates.size(); ++k) {
    const MapNode& node = candidates[k];
    if (!picked && node.sheetId != shown->id) continue;
    if (!picked && (next >= sheetNodes_.size() || node.id != std::as_const(sheetNodes_)[next].id)) {
      matchedRun_ = MatchedRun{k, std::move(matched), {}};
      return false;
    }
    if (next >= sheetNodes_.size() || !compare(next, node)) return false;
    if (!picked) matched.push_back(&node);
    ++next;
  }
  if (next != sheetNodes_.size()) return false;
  // Every node matched in order: a reshape patch this one leaves the reload to starts from what
  // was compared here.
  if (!picked) matchedRun_ = MatchedRun{candidates.size(), std::move(matched), changed};
  // Where every node stands at its stored point, nothing else places a node; elsewhere a new size
  // or point can push the nodes placed beside their parents.
  const bool onlyStored = layout_.placedBeside == 0;
  if (pointsMoved && !onlyStored) return false;
  // Folds are patched where they show or hide nodes without moving any other.
  if (foldsChanged && pointsMoved) return false;
  NodeMeasurer& sizes = measurer();
  std::vector<QSizeF> measured(changed.size());
  const bool returning = foldsChanged && foldsBack(changed, fresh, measured);
  if (foldsChanged && !onlyStored && !returning) {
    foldedAside_ = true;
    return false;
  }
  for (size_t k = 0; k < changed.size() && !returning; ++k) {
    const MapNode& node = *fresh[k];
    const auto at = shownIndex_.constFind(node.id);
    if (at == shownIndex_.cend()) {
      // Without a place its size is not known here, yet it still counts in its parent's room.
      if (!onlyStored) return false;
      continue;
    }
    measured[k] = sizes.measure(node, node.id == rootId_);
    if (!onlyStored && measured[k] != shown_[size_t(*at)].size) return false;
  }
  adoptShownSheet();
  std::vector<std::pair<qsizetype, MapNode>> entries;
  entries.reserve(changed.size());
  for (size_t k = 0; k < changed.size(); ++k) entries.emplace_back(changed[k], *fresh[k]);
  recycledSheet_.replace(std::move(entries));
  const QList<MapNode>& nodes = recycledSheet_.list();
  std::optional<SheetLayout> moved;
  if (pointsMoved) {
    moved = movedStoredPlaces(nodes, changed);
    if (!moved) return false;
  }
  std::optional<SheetLayout> refolded;
  QPointF shift;
  std::optional<SheetTree> tree;
  if (foldsChanged && (sheetTree_ || !returning)) {
    // A fold changes no parent: the kept lookups serve the new list.
    if (sheetTree_)
      tree.emplace(nodes, *sheetTree_);
    else
      tree.emplace(nodes, rootId_);
  }
  if (foldsChanged && !returning) {
    SheetLayout placed = layoutSheet(*tree, &sizes);
    const std::optional<QPointF> movedBy = sharedShift(placed);
    if (!movedBy) {
      // The rebuild lays out the same nodes: it takes them and this layout instead of running it
      // again.
      laidOut = Relaid{std::move(placed), nodes};
      return false;
    }
    refolded = std::move(placed);
    shift = *movedBy;
  }
  const bool sheetShifted = !shift.isNull();
  // A fold that files every shown node anew starts from empty boxes and index entries.
  const bool refileAll = refolded && refoldFilesAnew(layout_.positions.size(), refolded->positions.size());
  // The changed nodes as they are shown now, for the fold back to what is shown now.
  std::vector<std::pair<int, MapNode>> foldedFrom;
  if (refileAll || returning) {
    foldedFrom.reserve(changed.size());
    for (int i : changed) foldedFrom.emplace_back(i, std::as_const(sheetNodes_)[i]);
  }

  sheetNodes_ = nodes;
  if (tree) sheetTree_.emplace(sheetNodes_, *tree);
  // Sizes and places kept from the last run stay right only while no node moves or folds.
  if (moved || foldsChanged) keptRun_.reset();
  const QString anchorId = selected_.value_or(rootId_);
  const bool hadAnchor = layout_.positions.contains(anchorId);
  const QPointF anchorBefore = layout_.positions.value(anchorId);
  std::shared_ptr<const AnchorMap> anchors = edges_->input().anchors;
  if (moved) {
    auto centres = std::make_shared<AnchorMap>(*anchors);
    for (auto place = moved->positions.cbegin(); place != moved->positions.cend(); ++place) {
      layout_.positions.insert(place.key(), place.value());
      centres->insert(place.key(), place.value());
    }
    layout_.extent = moved->extent;
    anchors = std::move(centres);
  }
  std::optional<FoldReturn> back;
  std::optional<FoldReturn> forth;
  if (returning) {
    // What the fold left is what the fold back leaves: the layout, the shown nodes, their index
    // entries, anchors, boxes and connectors are taken up again as they were.
    back = std::exchange(foldReturn_, std::nullopt);
    forth = takeShownState();
    layout_ = std::move(back->layout);
    chips_ = std::move(back->chips);
    chipBadges_ = std::move(back->chipBadges);
    shownIndex_ = std::move(back->shownIndex);
    index_ = std::move(back->index);
    for (size_t i = 0; i < shown_.size(); ++i) {
      ShownNode& entry = shown_[i];
      entry.placed = back->placed[i];
      if (!entry.placed) {
        entry.view.reset();
        continue;
      }
      // A rebuild in between kept no size of the nodes it did not show.
      const MapNode& node = std::as_const(sheetNodes_)[qsizetype(i)];
      if (!entry.sized) entry.size = sizes.measure(node, node.id == rootId_);
      entry.sized = true;
      if (entry.view) entry.view->setCentre(centreAt(int(i)));
    }
    anchors = back->edges->input().anchors;
  }
  auto boxes = refileAll   ? std::make_shared<BoxMap>()
               : returning ? nullptr
                           : std::make_shared<BoxMap>(*edges_->input().nodeBoxes);
  auto refoldedAnchors = !refolded ? nullptr : refileAll ? std::make_shared<AnchorMap>() : std::make_shared<AnchorMap>(*anchors);
  QSet<QString> resized;
  for (size_t k = 0; k < changed.size(); ++k) {
    const MapNode& node = std::as_const(sheetNodes_)[changed[k]];
    if (isStaleAnalysedNode(node))
      staleIds_.insert(node.id);
    else
      staleIds_.remove(node.id);
    const auto at = shownIndex_.constFind(node.id);
    if (at == shownIndex_.cend()) {
      // Hidden: measured again when a fold shows it.
      shown_[size_t(changed[k])].sized = false;
      continue;
    }
    ShownNode& entry = shown_[size_t(*at)];
    if (entry.size != measured[k]) resized.insert(node.id);
    entry.size = measured[k];
    entry.sized = true;
    entry.view.reset();
    if (refileAll || returning) continue;
    index_.move(*at, reachAt(*at));
    boxes->insert(node.id, boxAt(*at));
  }
  const auto edgeInput = [&](std::shared_ptr<const AnchorMap> centres, std::shared_ptr<const BoxMap> nodeBoxes) {
    return EdgePainterInput{std::make_shared<QList<MapNode>>(sheetNodes_), document_.relationsOnSheet(sheetId_),
                            std::move(centres), ++edgeToken_, theme_.connector, theme_.relation, branchColors_,
                            std::move(nodeBoxes)};
  };
  std::shared_ptr<EdgePainter> filedAnew;
  if (refileAll) {
    forth = takeShownState();
    // Every connector is resolved afresh from the new anchors while the node index is filed.
    fileRefoldedAnew(std::move(*refolded), *refoldedAnchors, *boxes,
                     [&] { filedAnew = std::make_shared<EdgePainter>(edgeInput(refoldedAnchors, boxes)); });
  } else if (refolded) {
    applyRefold(std::move(*refolded), shift, *refoldedAnchors, *boxes);
    anchors = std::move(refoldedAnchors);
  }
  EdgePainterInput input =
      filedAnew ? EdgePainterInput() : edgeInput(std::move(anchors), returning ? back->edges->input().nodeBoxes : std::move(boxes));
  // Connectors run between centres: unless some moved, showed or hid they stay; relations end at
  // the boxes.
  std::shared_ptr<EdgePainter> patched =
      returning ? std::make_shared<EdgePainter>(std::move(input), *back->edges)
      : refileAll ? std::move(filedAnew)
      : sheetShifted ? std::make_shared<EdgePainter>(EdgePainter::shifted(std::move(input), *edges_, shift))
      : refolded   ? std::make_shared<EdgePainter>(EdgePainter::refiled(std::move(input), *edges_))
      : moved  ? std::make_shared<EdgePainter>(std::move(input))
               : std::make_shared<EdgePainter>(std::move(input), *edges_);
  if (forth) {
    forth->after = patched;
    forth->before = std::move(foldedFrom);
    forth->edges = edges_->withoutNodes();
  }
  // What a fold keeps is a sheet's worth of places, index entries and connectors.
  releaseOffThread(std::exchange(foldReturn_, std::move(forth)));
  releaseOffThread(std::move(back));
  releaseOffThread(std::exchange(edges_, std::move(patched)));
  rebuildRelationLabels();
  if (moved || foldsChanged) {
    // A chip's side follows its node's place beside its parent; a fold adds or takes one. A fold
    // back shows the chips it showed, taken up above.
    if (!returning) rebuildChips();
    if ((moved && moved->positions.contains(anchorId)) || ((sheetShifted || returning) && hadAnchor))
      keepOnScreen(anchorId, anchorBefore);
  } else {
    moveChipsOf(resized);
  }
  update();
  return true;
}

bool MapCanvas::patchReshaped(std::optional<Relaid>& laidOut) {
  const MapSheet* shown = sheet();
  if (!shown || !edges_ || drag_.active() || relayoutDeferred_ || cutBranchRootId_ || shown->rootNodeId != rootId_ ||
      sheetNodes_.isEmpty())
    return false;
  // The shown nodes are matched up with the new sheet's by id; those that stay must keep their
  // order, so that the drawing order (and every slot number) only shifts.
  QHash<QString, int> slotOf; // filled only where it is needed
  const auto earlierSlotOf = [&]() -> const QHash<QString, int>& {
    if (slotOf.isEmpty()) {
      slotOf.reserve(sheetNodes_.size());
      for (int i = 0; i < sheetNodes_.size(); ++i) slotOf.insert(std::as_const(sheetNodes_)[i].id, i);
    }
    return slotOf;
  };
  std::vector<int> earlierSlots; // per node of the new sheet
  earlierSlots.reserve(size_t(sheetNodes_.size()));
  std::vector<qsizetype> removed;
  std::vector<std::pair<qsizetype, MapNode>> inserted;
  std::vector<std::pair<qsizetype, MapNode>> replaced;
  // Read without detaching: the document's list is shared with the page and the provider. A
  // sheet whose nodes all stay in their places (a fold where nodes stand beside their parents) is
  // matched without looking each one up.
  bool samePlaces = true;
  // Past a quarter of the sheet a rebuild costs no more: the scan stops there, before it copies
  // every node of a sheet whose every node moved (a flat sheet's column after a delete).
  const auto tooMany = [&] { return (removed.size() + inserted.size() + replaced.size()) * 4 > size_t(sheetNodes_.size()); };
  // The new sheet's nodes as the walk meets them, so that a walk that parts from the shown ones
  // goes on from there instead of gathering the sheet again from the document's first node.
  std::vector<const MapNode*> fresh;
  fresh.reserve(size_t(sheetNodes_.size()));
  const QList<MapNode>& documentNodes = std::as_const(document_.nodes);
  qsizetype scanned = 0;
  bool sameParents = false;
  if (std::optional<MatchedRun> run = std::exchange(matchedRun_, std::nullopt)) {
    // The in-place patch matched these in order already; the walk goes on from the node that
    // parted, and since the lists part there the nodes are compared again below.
    fresh = std::move(run->fresh);
    for (size_t place = 0; place < fresh.size(); ++place) earlierSlots.push_back(int(place));
    for (const int slot : run->changed) replaced.emplace_back(slot, *fresh[size_t(slot)]);
    scanned = run->documentIndex;
    // The in-place patch compared every node: none changed its parent (nor anything else the tree
    // reads), so the shown tree serves the new list as it stands.
    sameParents = run->documentIndex == documentNodes.size();
  }
  // Up to an edit the new sheet's nodes stand in step with the shown ones: that run is found first,
  // then taken as the walk takes a node it finds in step.
  const qsizetype inStepFrom = qsizetype(earlierSlots.size());
  const qsizetype inStepUntil =
      scanned + alikeOnBands(std::max<qsizetype>(0, std::min(documentNodes.size() - scanned, sheetNodes_.size() - inStepFrom)),
                            [&](qsizetype k) {
                              const MapNode& node = documentNodes[scanned + k];
                              return node.sheetId == shown->id && node.id == std::as_const(sheetNodes_)[inStepFrom + k].id;
                            });
  for (; scanned < documentNodes.size(); ++scanned) {
    const MapNode& node = documentNodes[scanned];
    const qsizetype place = qsizetype(earlierSlots.size());
    if (scanned >= inStepUntil) {
      if (node.sheetId != shown->id) continue;
      if (place >= sheetNodes_.size() || node.id != std::as_const(sheetNodes_)[place].id) {
        fresh.push_back(&node);
        samePlaces = false;
        ++scanned;
        break;
      }
    }
    fresh.push_back(&node);
    earlierSlots.push_back(int(place));
    if (differs(node, int(place))) replaced.emplace_back(place, node);
    if (tooMany()) return false;
  }
  if (!samePlaces || earlierSlots.size() != size_t(sheetNodes_.size())) {
    earlierSlots.clear();
    replaced.clear();
    for (; scanned < documentNodes.size(); ++scanned)
      if (documentNodes[scanned].sheetId == shown->id) fresh.push_back(&documentNodes[scanned]);
    const std::optional<std::vector<int>> nearby = slotsSideBySide(fresh, std::as_const(sheetNodes_));
    const QHash<QString, int>* earlier = nearby ? nullptr : &earlierSlotOf();
    int last = -1;
    for (size_t k = 0; k < fresh.size(); ++k) {
      const MapNode& node = *fresh[k];
      const qsizetype place = qsizetype(earlierSlots.size());
      int found = -1;
      if (nearby) {
        found = (*nearby)[k];
      } else if (const auto at = earlier->constFind(node.id); at != earlier->cend()) {
        found = *at;
      }
      if (found < 0) {
        inserted.emplace_back(place, node);
        earlierSlots.push_back(-1);
        if (tooMany()) return false;
        continue;
      }
      if (found <= last) return false;
      for (int gone = last + 1; gone < found; ++gone) removed.push_back(gone);
      last = found;
      earlierSlots.push_back(last);
      if (differs(node, last)) replaced.emplace_back(place, node);
      if (tooMany()) return false;
    }
    for (int gone = last + 1; gone < sheetNodes_.size(); ++gone) removed.push_back(gone);
  }
  const size_t editCount = removed.size() + inserted.size() + replaced.size();
  if (editCount == 0 || tooMany()) return false;

  std::vector<int> edited;
  edited.reserve(inserted.size() + replaced.size());
  for (const auto& entry : inserted) edited.push_back(int(entry.first));
  for (const auto& entry : replaced) edited.push_back(int(entry.first));
  std::sort(edited.begin(), edited.end());
  const std::vector<qsizetype> removedSlots = removed;
  adoptShownSheet();
  recycledSheet_.patch(std::move(removed), std::move(inserted), std::move(replaced));
  const QList<MapNode>& nodes = recycledSheet_.list();
  NodeMeasurer& sizes = measurer();
  // Exactly the same place, not nearly: a kept view and connector must draw the same pixels.
  const auto samePlace = [](QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); };
  // Where every node keeps a stored point only the edited nodes can move; elsewhere the sheet is
  // laid out again and every node's place compared.
  std::optional<StoredPlacesEdit> storedEdit = reshapedStoredPlaces(nodes, earlierSlots, edited, removedSlots);
  const bool onlyEditedMoved = storedEdit.has_value();
  std::optional<SheetLayout> placed;
  std::vector<int> moved; // nodes other than the edited ones whose place changed, came or went
  // Zero, or the change of the margin shift by which every node not in `moved` moved, exactly
  // (the relayout checked each one).
  QPointF shiftedBy;
  std::optional<KeptLayoutRun> kept;
  std::optional<SheetTree> tree;
  // Read before the relayout takes the shown layout over.
  const QString anchorId = selected_.value_or(rootId_);
  const bool hadAnchor = layout_.positions.contains(anchorId);
  const QPointF anchorBefore = layout_.positions.value(anchorId);
  // Where the relayout patched the shown layout into its own: what it replaced there.
  std::optional<ReplacedPlaces> replacedPlaces;
  // The run that placed the shown layout, which the relayout starts from.
  std::shared_ptr<const KeptLayoutRun> runBefore = keptRun_;
  if (!onlyEditedMoved) {
    if (sheetTree_ && sameParents) {
      tree.emplace(nodes, *sheetTree_);
    } else if (sheetTree_) {
      // The lookups of the sheet shown are moved to the new slots instead of made again, reading
      // only the edited nodes: the others were matched by id and compared equal (or not named).
      tree.emplace(nodes, rootId_, std::move(*sheetTree_), earlierSlots, &edited);
      sheetTree_.reset();
    } else {
      tree.emplace(nodes, rootId_);
    }
    // The shown layout is handed over, so that the relayout patches it instead of copying every
    // place; it comes back untouched where the relayout declines.
    std::optional<SheetRelayout> relaid =
        keptRun_ ? relayoutSheet(*tree, *keptRun_, std::move(layout_), {sheetNodes_, earlierSlots, edited, removedSlots},
                                 sizes, &layout_)
                 : std::nullopt;
    if (relaid) {
      placed = std::move(relaid->layout);
      kept = std::move(relaid->kept);
      moved = std::move(relaid->moved);
      shiftedBy = relaid->replaced.shiftedBy;
      replacedPlaces = std::move(relaid->replaced);
    } else {
      placed = layoutSheet(*tree, sizes, kept);
      // Past the most a patch takes the count can stop.
      const size_t movedAtMost = size_t(mostMovedToPatch(placed->positions.size()));
      const auto note = [&](const QString& id) {
        if (const int at = tree->indexOf(id); at >= 0) moved.push_back(at);
      };
      for (auto place = placed->positions.cbegin(); place != placed->positions.cend() && moved.size() <= movedAtMost;
           ++place) {
        const auto was = layout_.positions.constFind(place.key());
        if (was == layout_.positions.cend() || !samePlace(*was, *place)) note(place.key());
      }
      for (auto place = layout_.positions.cbegin(); place != layout_.positions.cend() && moved.size() <= movedAtMost;
           ++place)
        if (!placed->positions.contains(place.key())) note(place.key());
    }
    if (qsizetype(moved.size()) > mostMovedToPatch(placed->positions.size())) {
      // Most of the sheet moved (a delete in a flat sheet's column moves all of it): the rebuild
      // takes the layout instead of running it again, and keeps the view where the shown layout had it.
      if (replacedPlaces) layout_ = replacedPlaces->restoredFrom(*placed, nodes, *runBefore, sheetNodes_);
      laidOut = Relaid{std::move(*placed), nodes, std::move(kept), std::make_shared<const SheetTree>(std::move(*tree))};
      if (foldedAside_ && removedSlots.empty() && nodes.size() == sheetNodes_.size()) {
        // Only replaced nodes: the rebuild keeps them as they were shown for the fold back.
        laidOut->foldedFrom.emplace();
        for (const int slot : edited) laidOut->foldedFrom->emplace_back(slot, std::as_const(sheetNodes_)[slot]);
      }
      return false;
    }
  }
  const bool sheetShifted = !shiftedBy.isNull();
  // A chip stands beside a folded node and counts its children.
  bool chipsChanged = !onlyEditedMoved || sheetShifted;
  const auto folded = [](const QList<MapNode>& list, const std::optional<QString>& id, const QHash<QString, int>& places) {
    if (!id) return false;
    const auto at = places.constFind(*id);
    return at != places.cend() && list[*at].collapsed;
  };
  for (const qsizetype gone : removedSlots) {
    const MapNode& node = std::as_const(sheetNodes_)[gone];
    // A shown parent is found among the shown nodes, which are still numbered as before.
    const bool parentShown = node.parentId && shownIndex_.contains(*node.parentId);
    chipsChanged = chipsChanged || node.collapsed ||
                   folded(sheetNodes_, node.parentId, parentShown ? shownIndex_ : earlierSlotOf());
  }

  QStringList removedIds;
  for (const qsizetype gone : removedSlots) removedIds.append(std::as_const(sheetNodes_)[gone].id);
  std::vector<int> slotNow(size_t(sheetNodes_.size()), -1);
  for (size_t i = 0; i < earlierSlots.size(); ++i)
    if (earlierSlots[i] >= 0) slotNow[size_t(earlierSlots[i])] = int(i);
  moveToSlots(shown_, slotNow, size_t(nodes.size()));
  // The slots to patch: the edited nodes and those that moved; every other one keeps all it has.
  std::vector<int> visited = edited;
  mergeAscending(visited, std::move(moved));
  index_.renumber(slotNow, int(nodes.size()));
  // Renumbered in place, then the removed nodes taken out by id. Erasing while iterating would
  // not do: the entries after an erased one shift back into its place, across the end of the
  // table too, so the walk can meet an entry it already renumbered and number it twice.
  for (int& slot : shownIndex_) slot = slotNow[size_t(slot)];
  for (const QString& id : removedIds) {
    const auto entry = shownIndex_.constFind(id);
    if (entry != shownIndex_.cend() && *entry < 0) shownIndex_.erase(entry);
  }
  sheetNodes_ = nodes;
  // The tree replaced holds the last reference to a table of every id of the sheet laid out before.
  if (sheetTree_) releaseOffThread(std::make_shared<const SheetTree>(std::move(*sheetTree_)));
  if (tree)
    sheetTree_.emplace(sheetNodes_, *tree);
  else
    sheetTree_.reset();
  keptRun_ = kept ? std::make_shared<const KeptLayoutRun>(*std::move(kept)) : nullptr;
  SheetLayout before; // the earlier places of the nodes patched below
  if (storedEdit) {
    // The shown layout is patched where it stands: copying every place costs more than the edit.
    for (const auto& [i, place] : storedEdit->places) {
      const QString& id = std::as_const(sheetNodes_)[i].id;
      if (const auto was = layout_.positions.constFind(id); was != layout_.positions.cend())
        before.positions.insert(id, *was);
    }
    for (const QString& id : removedIds) layout_.positions.remove(id);
    for (const auto& [i, place] : storedEdit->places) {
      const QString& id = std::as_const(sheetNodes_)[i].id;
      if (place)
        layout_.positions.insert(id, *place);
      else
        layout_.positions.remove(id);
    }
    layout_.extent = storedEdit->extent;
  } else if (replacedPlaces) {
    if (replacedPlaces->whole) before = std::move(*replacedPlaces->whole);
    layout_ = std::move(*placed);
  } else {
    before = std::exchange(layout_, std::move(*placed));
  }
  auto anchors = std::make_shared<AnchorMap>(*edges_->input().anchors);
  auto boxes = std::make_shared<BoxMap>(*edges_->input().nodeBoxes);
  for (const QString& id : removedIds) {
    anchors->remove(id);
    boxes->remove(id);
    staleIds_.remove(id);
  }
  if (sheetShifted) translateShown(shiftedBy);
  // Written into the anchors and boxes once every slot is patched, with the shift of the rest; the
  // node index's moves likewise.
  CentreBoxWrites centreWrites;
  std::vector<std::pair<int, QRectF>> indexMoves;
  // By slot, the patched nodes whose centre moved, came or went: bytes, since the slots that only
  // moved are patched in parts at once (bits of one word would be written by several threads).
  std::vector<char> reanchored(size_t(nodes.size()), 0);
  bool anyReanchored = false;
  const auto reanchor = [&](int i) {
    reanchored[size_t(i)] = 1;
    anyReanchored = true;
  };
  // Where the relayout ran, each place in the layouts before and after it is its run's point by
  // slot plus that run's shift into the margin, exactly as the layout computed it: read by slot
  // instead of looked up by id among every place of the sheet (half a large sheet can move).
  const bool placedByRuns = replacedPlaces && keptRun_ && runBefore;
  const auto placeOfRun = [](const KeptLayoutRun& run, int slot) -> std::optional<QPointF> {
    if (slot < 0) return std::nullopt;
    const std::optional<QPointF>& point = run.positions[size_t(slot)];
    return point ? std::optional<QPointF>(*point + run.shift) : std::nullopt;
  };
  const auto placeAt = [&](int i, const QString& id) -> std::optional<QPointF> {
    if (placedByRuns) return placeOfRun(*keptRun_, i);
    const auto place = layout_.positions.constFind(id);
    return place == layout_.positions.cend() ? std::nullopt : std::optional<QPointF>(*place);
  };
  // Where the node stood in the shown layout: from what the relayout replaced where it patched
  // that layout without moving the rest (a place it left stands as it stood), else from the run
  // or the layout replaced.
  const auto earlierPlace = [&](int i, const QString& id, QPointF now) -> std::optional<QPointF> {
    if (replacedPlaces && !replacedPlaces->whole && shiftedBy.isNull()) {
      if (const std::optional<QPointF>* held = replacedPlaces->changedAt(i)) return *held;
      return now;
    }
    if (placedByRuns) return placeOfRun(*runBefore, earlierSlots[size_t(i)]);
    const auto was = before.positions.constFind(id);
    return was == before.positions.cend() ? std::nullopt : std::optional<QPointF>(*was);
  };
  // Against where the translation above put it: a node named for not moving with the shift may
  // stand where it stood.
  const auto movedFrom = [&](int i, const QString& id, QPointF place, bool wasPlaced) {
    const std::optional<QPointF> was = earlierPlace(i, id, place);
    return !wasPlaced || !was || !samePlace(*was + shiftedBy, place);
  };
  // A slot the parts below leave: its node edited, newly shown or no longer shown.
  const auto patchSlot = [&](int i, bool isEdited) {
    const MapNode& node = std::as_const(sheetNodes_)[i];
    ShownNode& entry = shown_[size_t(i)];
    if (isEdited) {
      if (isStaleAnalysedNode(node))
        staleIds_.insert(node.id);
      else
        staleIds_.remove(node.id);
      chipsChanged = chipsChanged || node.collapsed || folded(sheetNodes_, node.parentId, shownIndex_);
    }
    const std::optional<QPointF> place = placeAt(i, node.id);
    if (!place) {
      if (entry.placed) {
        reanchor(i);
        index_.remove(i);
        shownIndex_.remove(node.id);
        centreWrites.drop(node.id);
      }
      entry = ShownNode{};
      return;
    }
    if (movedFrom(i, node.id, *place, entry.placed)) reanchor(i);
    // As centreAt finds it, looked up once: half a sheet can move.
    const QPointF centre = drag_.shownCentre(node.id, *place);
    entry.size = sizes.measure(node, node.id == rootId_);
    entry.sized = true;
    entry.view.reset();
    const QRectF box = boxAround(centre, entry.size);
    if (entry.placed) {
      indexMoves.emplace_back(i, reachOf(i, box));
    } else {
      entry.placed = true;
      index_.insert(i, reachOf(i, box));
      shownIndex_.insert(node.id, i);
    }
    centreWrites.place(node.id, centre, box);
  };
  // A slot whose node is shown before and after and was not edited only moves (half a large sheet
  // can): those are patched in parts, each part writing its own slots and gathering its own
  // writes; the rest (measured, newly shown, dropped) after them, one by one.
  struct MovedPart {
    CentreBoxWrites centreWrites;
    std::vector<std::pair<int, QRectF>> indexMoves;
    std::vector<int> rest; // ascending
    bool anyReanchored = false;
  };
  const auto patchMoved = [&](int i, MovedPart& part) {
    ShownNode& entry = shown_[size_t(i)];
    const QString& id = std::as_const(sheetNodes_)[i].id;
    const std::optional<QPointF> place =
        entry.placed && !std::binary_search(edited.begin(), edited.end(), i) ? placeAt(i, id) : std::nullopt;
    if (!place) {
      part.rest.push_back(i);
      return;
    }
    if (!movedFrom(i, id, *place, true)) return;
    reanchored[size_t(i)] = 1;
    part.anyReanchored = true;
    const QPointF centre = drag_.shownCentre(id, *place);
    if (entry.view) entry.view->setCentre(centre);
    const QRectF box = boxAround(centre, entry.size);
    part.indexMoves.emplace_back(i, reachOf(i, box));
    part.centreWrites.place(id, centre, box);
  };
  std::vector<MovedPart> movedParts(size_t(partsFor(qsizetype(visited.size()), lookupsPerPart)));
  const auto patchMovedPart = [&](int k) {
    const size_t parts = movedParts.size();
    const size_t from = visited.size() * size_t(k) / parts;
    const size_t to = visited.size() * size_t(k + 1) / parts;
    for (size_t at = from; at < to; ++at) patchMoved(visited[at], movedParts[size_t(k)]);
  };
  if (movedParts.size() > 1)
    runInParts(int(movedParts.size()), patchMovedPart);
  else
    patchMovedPart(0);
  for (MovedPart& part : movedParts) {
    centreWrites.append(std::move(part.centreWrites));
    indexMoves.insert(indexMoves.end(), part.indexMoves.begin(), part.indexMoves.end());
    anyReanchored = anyReanchored || part.anyReanchored;
    for (const int i : part.rest) patchSlot(i, std::binary_search(edited.begin(), edited.end(), i));
  }
  // The run replaced holds a place, a size and children for every node of the sheet.
  releaseOffThread(std::move(runBefore));
  index_.moveAll(indexMoves, runInParts);
  centreWrites.writeInto(*anchors, *boxes, shiftedBy, runInParts);
  // The connectors that changed are those of the patched nodes and of their children.
  std::vector<int> touched = visited;
  std::vector<int> children; // ascending
  if (anyReanchored) {
    // Each node's parent by slot where the relayout's tree names it (ids distinct; the root's own
    // parent id, which the tree does not follow, looked up), else by id.
    const bool bySlot = tree && tree->idsAreDistinct();
    QStringList ids;
    if (!bySlot)
      for (int i = 0; i < nodes.size(); ++i)
        if (reanchored[size_t(i)]) ids.append(nodes[i].id);
    const FewOrManyIds reanchoredIds(std::move(ids));
    if (bySlot) {
      // The tree's table of parents alone: reading each node for its parent id would touch every
      // node of the sheet.
      const int root = tree->rootIndex();
      const std::optional<QString>& rootParent = nodes[root].parentId;
      for (int i = 0; i < nodes.size(); ++i) {
        const int at = i != root ? tree->parentIndex(i) : rootParent ? tree->indexOf(*rootParent) : -1;
        if (at >= 0 && reanchored[size_t(at)]) children.push_back(i);
      }
    } else {
      for (int i = 0; i < nodes.size(); ++i) {
        const std::optional<QString>& parent = nodes[i].parentId;
        if (parent && reanchoredIds.contains(*parent)) children.push_back(i);
      }
    }
    mergeAscending(touched, std::move(children));
  }
  // Each connector's ends by slot, where the places are read by slot and the tree names each
  // parent: the centres the anchors hold, without looking two ids up for each touched connector.
  ConnectorEndsOf endsOf;
  if (placedByRuns && tree && tree->idsAreDistinct()) {
    const int root = tree->rootIndex();
    const std::optional<QString>& rootParent = nodes[root].parentId;
    // The tree gives the root no parent; a lookup by id would find the one its parent id names.
    const int rootParentSlot = rootParent ? tree->indexOf(*rootParent) : -1;
    endsOf = [&, root, rootParentSlot](int slot) -> std::optional<std::pair<QPointF, QPointF>> {
      const int parent = slot == root ? rootParentSlot : tree->parentIndex(slot);
      if (parent < 0) return std::nullopt;
      const std::optional<QPointF> from = placeOfRun(*keptRun_, parent);
      if (!from) return std::nullopt;
      const std::optional<QPointF> to = placeOfRun(*keptRun_, slot);
      if (!to) return std::nullopt;
      return std::pair(*from, *to);
    };
  }
  EdgePainterInput input{std::make_shared<QList<MapNode>>(sheetNodes_), document_.relationsOnSheet(sheetId_),
                         std::move(anchors), ++edgeToken_, theme_.connector, theme_.relation, branchColors_,
                         std::move(boxes)};
  releaseOffThread(std::exchange(
      edges_, std::make_shared<EdgePainter>(
                  sheetShifted
                      ? EdgePainter::shifted(std::move(input), *edges_, shiftedBy, &earlierSlots, &touched, endsOf,
                                             runInParts)
                      : EdgePainter::refiled(std::move(input), *edges_, earlierSlots, &touched, endsOf, runInParts))));
  movingEdges_.reset();
  // The layout replaced holds a place for every node of a sheet laid out again.
  releaseOffThread(std::move(before));
  rebuildRelationLabels();
  if (chipsChanged) rebuildChips();
  if (hadAnchor) keepOnScreen(anchorId, anchorBefore);
  if (!firstViewApplied_ && width() > 0 && height() > 0) applyFirstView();
  layoutOverlays();
  update();
  return true;
}

void MapCanvas::translateShown(QPointF shift) {
  // The index answers in moved coordinates without filing anything anew.
  index_.translate(shift);
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].placed && shown_[i].view) shown_[i].view->setCentre(centreAt(int(i)));
}

void MapCanvas::adoptShownSheet() {
  sheetCopyWanted_ = false;
  sheetCopyTimer_.stop();
  if (recycledSheet_.list().isSharedWith(sheetNodes_)) return;
  if (std::optional<QList<MapNode>> copy = sheetCopyAhead_.takeFor(sheetNodes_))
    recycledSheet_.adopt(sheetNodes_, *std::move(copy));
  else
    recycledSheet_.adopt(sheetNodes_);
}

std::optional<MapCanvas::StoredPlacesEdit> MapCanvas::reshapedStoredPlaces(const QList<MapNode>& nodes,
                                                                          const std::vector<int>& earlierSlots,
                                                                          const std::vector<int>& edited,
                                                                          const std::vector<qsizetype>& removed) const {
  if (layout_.placedBeside != 0) return std::nullopt;
  // Per node of `nodes`: 1 placed, 0 not, -1 not known yet.
  std::vector<signed char> placedAt(earlierSlots.size(), -1);
  std::vector<bool> isEdited(earlierSlots.size(), false);
  for (const int i : edited) isEdited[size_t(i)] = true;
  // A node left below a removed one would lose its place. Every parent id of the sheet is looked at.
  QStringList goneIds;
  for (const qsizetype slot : removed) goneIds.append(sheetNodes_[slot].id);
  const FewOrManyIds gone(std::move(goneIds));
  // The margin shift: every shown node's stored point, before and after. A node kept unchanged
  // stores the same point before and after, so it is read once, in the one pass over the sheet
  // that also finds the root and checks the parents; the root's (its centre does not follow its
  // point), the changed, added and removed nodes are taken after.
  MarginFit fitBefore;
  MarginFit fitAfter;
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = maxX;
  const auto includeAfter = [&](QPointF centre) {
    fitAfter.include(centre);
    maxX = std::max(maxX, centre.x());
    maxY = std::max(maxY, centre.y());
  };
  int rootSlot = -1;
  std::vector<int> rootIdSlots; // the nodes of `nodes` with the root's id
  std::vector<int> slotNow(shown_.size(), -1); // per shown node, its place in `nodes`
  for (size_t i = 0; i < earlierSlots.size(); ++i) {
    const MapNode& node = nodes[qsizetype(i)];
    const int was = earlierSlots[i];
    const bool isRootId = node.id == rootId_;
    if (isRootId) {
      rootSlot = int(i);
      rootIdSlots.push_back(int(i));
    }
    if (was < 0) continue;
    slotNow[size_t(was)] = int(i);
    if (!removed.empty() && node.parentId && gone.contains(*node.parentId)) return std::nullopt;
    if (isEdited[i]) continue;
    const bool placed = shown_[size_t(was)].placed;
    placedAt[i] = placed ? 1 : 0;
    if (!placed || isRootId) continue;
    const std::optional<QPointF> centre = storedCentre(node, false);
    if (!centre) return std::nullopt;
    fitBefore.include(*centre);
    includeAfter(*centre);
  }
  if (rootSlot < 0) return std::nullopt;
  // Changed nodes keep what is shown while their parent, side, kind, key and fold stay; added ones
  // are shown below a shown, open parent (the root's children whatever its fold), parents first.
  QHash<QString, int> added;
  for (const int i : edited) {
    const MapNode& node = nodes[i];
    const int was = earlierSlots[size_t(i)];
    if (was < 0) {
      added.insert(node.id, i);
      continue;
    }
    const MapNode& before = sheetNodes_[was];
    if (!sameTreeInputsButFold(node, before) || node.collapsed != before.collapsed) return std::nullopt;
    placedAt[size_t(i)] = shown_[size_t(was)].placed ? 1 : 0;
  }
  QHash<int, std::vector<int>> waiting; // an added parent's added children
  std::vector<std::pair<int, int>> ready; // an added node and its parent's place (-1: none)
  for (auto entry = added.cbegin(); entry != added.cend(); ++entry) {
    const MapNode& node = nodes[entry.value()];
    if (node.nodeType == NodeType::floating || !node.parentId) return std::nullopt;
    const auto parentAdded = added.constFind(*node.parentId);
    if (parentAdded != added.cend()) {
      waiting[parentAdded.value()].push_back(entry.value());
      continue;
    }
    // A parent that was not shown (or is gone) shows none of its children.
    const auto parentWas = shownIndex_.constFind(*node.parentId);
    ready.emplace_back(entry.value(), parentWas == shownIndex_.cend() ? -1 : slotNow[size_t(*parentWas)]);
  }
  while (!ready.empty()) {
    const auto [child, parent] = ready.back();
    ready.pop_back();
    bool shownHere = false;
    if (parent >= 0 && placedAt[size_t(parent)] == 1) {
      const MapNode& above = nodes[parent];
      // An open floating node's children, and a node without a stored point, are placed beside.
      if (above.nodeType == NodeType::floating && !above.collapsed) return std::nullopt;
      shownHere = parent == rootSlot || !above.collapsed;
      if (shownHere && !nodes[child].hasPosition()) return std::nullopt;
    }
    placedAt[size_t(child)] = shownHere ? 1 : 0;
    const auto below = waiting.constFind(child);
    if (below != waiting.cend())
      for (const int next : *below) ready.emplace_back(next, child);
  }
  // Taking a point twice leaves the fit as it is, so a node both edited and holding the root's id
  // is not singled out.
  const auto includeBefore = [&](int was) {
    if (was < 0 || !shown_[size_t(was)].placed) return true;
    const MapNode& node = sheetNodes_[was];
    const std::optional<QPointF> centre = storedCentre(node, node.id == rootId_);
    if (centre) fitBefore.include(*centre);
    return centre.has_value();
  };
  const auto includeAfterAt = [&](int i) {
    if (placedAt[size_t(i)] != 1) return true;
    const std::optional<QPointF> centre = storedCentre(nodes[i], i == rootSlot);
    if (centre) includeAfter(*centre);
    return centre.has_value();
  };
  for (const qsizetype was : removed)
    if (!includeBefore(int(was))) return std::nullopt;
  const auto includeBoth = [&](int i) { return includeBefore(earlierSlots[size_t(i)]) && includeAfterAt(i); };
  if (!std::all_of(edited.begin(), edited.end(), includeBoth) ||
      !std::all_of(rootIdSlots.begin(), rootIdSlots.end(), includeBoth))
    return std::nullopt;
  const QPointF shift = fitAfter.shift();
  const QPointF shiftBefore = fitBefore.shift();
  if (shift.x() != shiftBefore.x() || shift.y() != shiftBefore.y()) return std::nullopt;
  StoredPlacesEdit result;
  result.places.reserve(edited.size());
  for (const int i : edited) {
    const MapNode& node = nodes[i];
    result.places.emplace_back(i, placedAt[size_t(i)] == 1 ? std::optional(*storedCentre(node, i == rootSlot) + shift)
                                                           : std::nullopt);
  }
  // The shift only moves the points, so the furthest one after it is the furthest one before.
  result.extent = MarginFit::extentOf(std::max(0.0, maxX + shift.x()), std::max(0.0, maxY + shift.y()));
  return result;
}

std::optional<SheetLayout> MapCanvas::movedStoredPlaces(const QList<MapNode>& nodes,
                                                        const std::vector<int>& changed) const {
  // The layout's own arithmetic: every centre is its stored point plus the shift into the margin.
  MarginFit before;
  MarginFit after;
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (!shown_[i].placed) continue;
    const bool isRoot = sheetNodes_[qsizetype(i)].id == rootId_;
    const std::optional<QPointF> was = storedCentre(sheetNodes_[qsizetype(i)], isRoot);
    const std::optional<QPointF> now = storedCentre(nodes[qsizetype(i)], isRoot);
    if (!was || !now) return std::nullopt;
    before.include(*was);
    after.include(*now);
  }
  // A point beyond the top or left edge shifts every node: that is a layout of its own.
  const QPointF shift = after.shift();
  if (shift != before.shift()) return std::nullopt;
  SheetLayout moved;
  double maxX = 0;
  double maxY = 0;
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (!shown_[i].placed) continue;
    const MapNode& node = nodes[qsizetype(i)];
    const QPointF centre = *storedCentre(node, node.id == rootId_) + shift;
    maxX = std::max(maxX, centre.x());
    maxY = std::max(maxY, centre.y());
  }
  moved.extent = MarginFit::extentOf(maxX, maxY);
  for (int i : changed) {
    const MapNode& node = nodes[i];
    const auto place = layout_.positions.constFind(node.id);
    if (place == layout_.positions.cend()) continue;
    const QPointF centre = *storedCentre(node, node.id == rootId_) + shift;
    if (centre != *place) moved.positions.insert(node.id, centre);
  }
  return moved;
}

std::optional<QPointF> MapCanvas::sharedShift(const SheetLayout& refolded) const {
  if (refolded.placedBeside != 0) return std::nullopt;
  // Taken from the root, which every fold leaves shown, so the answer does not hang on the order
  // the places happen to be kept in.
  std::optional<QPointF> shift;
  const auto rootNow = refolded.positions.constFind(rootId_);
  const auto rootWas = layout_.positions.constFind(rootId_);
  if (rootNow != refolded.positions.cend() && rootWas != layout_.positions.cend()) shift = *rootNow - *rootWas;
  for (auto place = refolded.positions.cbegin(); place != refolded.positions.cend(); ++place) {
    const auto was = layout_.positions.constFind(place.key());
    if (was == layout_.positions.cend()) continue;
    if (!shift) shift = *place - *was;
    // Exactly, not nearly: a node moved by the shift must stand where a fresh layout puts it.
    const QPointF movedThere = *was + *shift;
    if (movedThere.x() != place->x() || movedThere.y() != place->y()) return std::nullopt;
  }
  return shift.value_or(QPointF());
}

void MapCanvas::applyRefold(SheetLayout refolded, QPointF shift, AnchorMap& anchors, BoxMap& boxes) {
  NodeMeasurer& sizes = measurer();
  // The nodes that stay keep their entries, moved with the whole index.
  if (!shift.isNull()) index_.translate(shift);
  std::vector<int> nowShown;
  for (int i = 0; i < sheetNodes_.size(); ++i) {
    const MapNode& node = std::as_const(sheetNodes_)[i];
    ShownNode& entry = shown_[size_t(i)];
    const bool placed = refolded.positions.contains(node.id);
    if (placed == entry.placed) continue;
    entry.placed = placed;
    if (placed) {
      if (!entry.sized) entry.size = sizes.measure(node, node.id == rootId_);
      entry.sized = true;
      shownIndex_.insert(node.id, i);
      nowShown.push_back(i);
      continue;
    }
    entry.view.reset();
    shownIndex_.remove(node.id);
    index_.remove(i);
    anchors.remove(node.id);
    boxes.remove(node.id);
  }
  layout_ = std::move(refolded);
  const auto file = [&](int i, QPointF centre) {
    const QString& id = idAt(i);
    const QSizeF size = shown_[size_t(i)].size;
    anchors.insert(id, centre);
    boxes.insert(id, boxAround(centre, size));
  };
  if (!shift.isNull()) {
    for (int i = 0; i < sheetNodes_.size(); ++i) {
      ShownNode& entry = shown_[size_t(i)];
      if (!entry.placed) continue;
      const QPointF centre = centreAt(i);
      if (entry.view) entry.view->setCentre(centre);
      file(i, centre);
    }
  }
  for (int i : nowShown) {
    index_.insert(i, reachAt(i));
    // Filed above with the rest when the sheet moved.
    if (shift.isNull()) file(i, centreAt(i));
  }
}

void MapCanvas::fileRefoldedAnew(SheetLayout refolded, AnchorMap& anchors, BoxMap& boxes,
                                 const std::function<void()>& alongside) {
  NodeMeasurer& sizes = measurer();
  const qsizetype shownCount = refolded.positions.size();
  layout_ = std::move(refolded);
  shownIndex_.clear();
  index_.clear();
  anchors = AnchorMap();
  boxes = BoxMap();
  // Each node's place is looked up once and its box made from it; then the node table and index
  // are filed on another thread, in the order a rebuild of the index files them, while this one
  // fills the anchors and boxes and runs `alongside` over them.
  struct Placed {
    int slot;
    QPointF centre;
    QRectF box;
  };
  std::vector<Placed> placed;
  placed.reserve(size_t(shownCount));
  for (int i = 0; i < sheetNodes_.size(); ++i) {
    const MapNode& node = std::as_const(sheetNodes_)[i];
    ShownNode& entry = shown_[size_t(i)];
    const auto place = layout_.positions.constFind(node.id);
    entry.placed = place != layout_.positions.cend();
    if (!entry.placed) {
      entry.view.reset();
      continue;
    }
    if (!entry.sized) entry.size = sizes.measure(node, node.id == rootId_);
    entry.sized = true;
    const QPointF centre = drag_.shownCentre(node.id, *place);
    if (entry.view) entry.view->setCentre(centre);
    placed.push_back({i, centre, boxAround(centre, entry.size)});
  }
  runInParts(2, [&](int part) {
    if (part == 1) {
      shownIndex_.reserve(shownCount);
      for (const Placed& at : placed) {
        const MapNode& node = std::as_const(sheetNodes_)[at.slot];
        shownIndex_.insert(node.id, at.slot);
        const double margin = NodeView::paintMarginBound(node);
        index_.insert(at.slot, at.box.adjusted(-margin, -margin, margin, margin));
      }
      return;
    }
    anchors.reserve(shownCount);
    boxes.reserve(shownCount);
    for (const Placed& at : placed) {
      const QString& id = idAt(at.slot);
      anchors.insert(id, at.centre);
      boxes.insert(id, at.box);
    }
    alongside();
  });
}

bool MapCanvas::foldsBack(const std::vector<int>& changed, const std::vector<const MapNode*>& fresh,
                          std::vector<QSizeF>& measured) {
  // Only while the layer that fold made is shown has nothing else changed since.
  if (!foldReturn_ || foldReturn_->after.lock() != edges_ || foldReturn_->before.size() != changed.size()) return false;
  FoldReturn& back = *foldReturn_;
  NodeMeasurer& sizes = measurer();
  for (size_t k = 0; k < changed.size(); ++k) {
    auto& [slot, was] = back.before[k];
    if (slot != changed[k]) return false;
    // The same node but for when it was last modified, which nothing the canvas shows reads (the
    // kept node takes the new time: it is only ever compared so).
    was.modifiedAt = fresh[k]->modifiedAt;
    if (!(*fresh[k] == was)) return false;
    const auto at = back.shownIndex.constFind(was.id);
    if (at == back.shownIndex.cend()) continue;
    measured[k] = sizes.measure(*fresh[k], was.id == rootId_);
    if (back.edges->input().nodeBoxes->value(was.id).size() != measured[k]) return false;
  }
  return true;
}

MapCanvas::FoldReturn MapCanvas::takeShownState() {
  FoldReturn taken;
  taken.layout = std::exchange(layout_, SheetLayout());
  taken.shownIndex = std::exchange(shownIndex_, QHash<QString, int>());
  taken.index = std::exchange(index_, SpatialIndex());
  // Every caller builds the chips again after it.
  taken.chips = std::exchange(chips_, {});
  taken.chipBadges = std::exchange(chipBadges_, {});
  taken.placed.reserve(shown_.size());
  for (const ShownNode& entry : shown_) taken.placed.push_back(entry.placed);
  return taken;
}

void MapCanvas::keepOnScreen(const QString& nodeId, QPointF before) {
  const auto place = layout_.positions.constFind(nodeId);
  if (place == layout_.positions.cend()) return;
  const QPointF moved = *place - before;
  if (std::abs(moved.x()) >= keepPlaceTolerance || std::abs(moved.y()) >= keepPlaceTolerance)
    animator_.jumpTo(pannedBy(animator_.transform(), -moved * scale()));
}

void MapCanvas::rebuild(bool firstLayout, std::optional<Relaid> relaid) {
  ++rebuilds_;
  releaseOffThread(std::exchange(foldReturn_, std::nullopt));
  const MapSheet* shown = sheet();
  std::optional<std::vector<std::pair<int, MapNode>>> foldedFrom =
      relaid ? std::exchange(relaid->foldedFrom, std::nullopt) : std::nullopt;
  const bool foldedAside = std::exchange(foldedAside_, false);
  const QList<MapNode> shownBefore = foldedAside && !foldedFrom ? sheetNodes_ : QList<MapNode>();
  sheetNodes_ = relaid ? std::move(relaid->nodes) : shownSheetNodes();
  sheetTree_.reset();
  rootId_ = shown ? shown->rootNodeId : QString();
  QHash<QString, NodeView> kept;
  for (ShownNode& entry : shown_)
    if (entry.view) {
      const QString id = entry.view->node().id; // the key must not come from the moved view
      kept.insert(id, std::move(*entry.view));
    }

  // The node that must stay put on screen across a reload: the selected one, else the root.
  const QString anchorId = selected_.value_or(rootId_);
  const bool hadAnchor = layout_.positions.contains(anchorId);
  const QPointF before = layout_.positions.value(anchorId);
  // A fold of nodes placed beside their parents: what was shown is kept for the fold back, with
  // the nodes that changed as they were.
  std::optional<FoldReturn> forth;
  if (foldedFrom && edges_) {
    forth.emplace();
    forth->before = std::move(*foldedFrom);
  } else if (!shownBefore.isEmpty() && shownBefore.size() == sheetNodes_.size() && edges_) {
    forth.emplace();
    for (int i = 0; i < sheetNodes_.size() && forth; ++i) {
      const MapNode& was = shownBefore[i];
      const MapNode& node = std::as_const(sheetNodes_)[i];
      if (was.id != node.id)
        forth.reset();
      else if (!(was == node))
        forth->before.emplace_back(i, was);
    }
  }
  if (forth) {
    std::vector<std::pair<int, MapNode>> before = std::move(forth->before);
    forth = takeShownState();
    forth->before = std::move(before);
    forth->edges = edges_->withoutNodes();
  }
  // The tree stays for the next reshape, which moves its lookups to the new slots.
  if (relaid) {
    layout_ = std::move(relaid->layout);
    keptRun_ = relaid->kept ? std::make_shared<const KeptLayoutRun>(*std::move(relaid->kept)) : nullptr;
    if (relaid->tree) sheetTree_.emplace(sheetNodes_, *relaid->tree);
  } else {
    std::optional<KeptLayoutRun> kept;
    layout_ = layoutSheet(sheetTree_.emplace(sheetNodes_, rootId_), measurer(), kept);
    keptRun_ = kept ? std::make_shared<const KeptLayoutRun>(*std::move(kept)) : nullptr;
  }
  laidOut_ = true;
  rebuildShown(std::move(kept));
  rebuildIndexAndEdges();
  if (forth) {
    forth->after = edges_;
    foldReturn_ = std::move(forth);
  }
  rebuildChips();
  // A list the patches already write versions of has its spare; another is copied ahead.
  sheetCopyAhead_.drop();
  sheetCopyWanted_ = !recycledSheet_.list().isSharedWith(sheetNodes_);

  if (!firstLayout && hadAnchor) keepOnScreen(anchorId, before);
  if (!firstViewApplied_ && width() > 0 && height() > 0) applyFirstView();
  layoutOverlays();
  update();
}

void MapCanvas::rebuildShown(QHash<QString, NodeView> kept) {
  shown_.clear();
  shownIndex_.clear();
  staleIds_ = staleNodeIdsBySheet(sheetNodes_).value(sheetId_);
  NodeMeasurer& sizes = measurer();
  const qsizetype count = sheetNodes_.size();
  shown_.resize(size_t(count));
  shownIndex_.reserve(layout_.positions.size());
  // Which slots are placed and the sizes already known for them, looked up on several threads at
  // once (reads only): the run that placed the sheet has just measured its nodes with the same
  // measurer, which otherwise keeps the sizes of a sheet shown before by node id.
  std::vector<char> unsized(static_cast<size_t>(count));
  const int parts = partsFor(count, lookupsPerPart);
  runInParts(parts, [&](int part) {
    for (qsizetype i = count * part / parts; i < count * (part + 1) / parts; ++i) {
      const MapNode& node = std::as_const(sheetNodes_)[i];
      if (!layout_.positions.contains(node.id)) continue;
      ShownNode& entry = shown_[size_t(i)];
      entry.placed = true;
      entry.sized = true;
      const std::optional<QSizeF> known =
          keptRun_ ? keptRun_->sizes[size_t(i)] : sizes.keptSize(node, node.id == rootId_);
      if (known)
        entry.size = *known;
      else
        unsized[size_t(i)] = true;
    }
  });
  for (int i = 0; i < count; ++i) {
    ShownNode& entry = shown_[size_t(i)];
    if (!entry.placed) continue;
    const MapNode& node = std::as_const(sheetNodes_)[i];
    if (unsized[size_t(i)]) entry.size = sizes.measure(node, node.id == rootId_);
    shownIndex_.insert(node.id, i);
    const auto old = kept.find(node.id);
    if (old == kept.end()) continue;
    // A view whose input only moved is kept and moved; any other change builds it again.
    const NodeViewInput input = inputOf(i);
    NodeViewInput moved = old->input();
    moved.centre = input.centre;
    if (moved == input && old->size() == entry.size) {
      old->setCentre(input.centre);
      entry.view = std::make_unique<NodeView>(std::move(*old));
    }
  }
}

void MapCanvas::dropViews(const std::function<bool(const NodeView&)>& stale) {
  for (ShownNode& entry : shown_)
    if (entry.view && stale(*entry.view)) entry.view.reset();
}

NodeViewInput MapCanvas::inputOf(int shownIndex) const {
  const MapNode& node = sheetNodes_[shownIndex];
  const auto colour = branchColors_.constFind(node.id);
  return {node,
          centreAt(shownIndex),
          colour == branchColors_.cend() ? std::nullopt : std::optional(*colour),
          node.id == rootId_,
          aiContributionIds_.contains(node.id),
          staleIds_.contains(node.id),
          highlightsOf(node.id)};
}

const NodeView& MapCanvas::viewAt(int shownIndex) const {
  const ShownNode& entry = shown_[size_t(shownIndex)];
  if (!entry.view) entry.view = std::make_unique<NodeView>(inputOf(shownIndex), entry.size, baseFont_, theme_);
  return *entry.view;
}

NodeView* MapCanvas::builtView(const QString& id) {
  const auto found = shownIndex_.constFind(id);
  if (found == shownIndex_.cend()) return nullptr;
  auto& view = shown_[size_t(*found)].view;
  return view.get();
}

QPointF MapCanvas::centreAt(int shownIndex) const {
  const QString& id = idAt(shownIndex);
  return drag_.shownCentre(id, layout_.positions.value(id));
}

QRectF MapCanvas::boxAt(int shownIndex) const { return boxAround(centreAt(shownIndex), shown_[size_t(shownIndex)].size); }

QRectF MapCanvas::reachAt(int shownIndex) const { return reachOf(shownIndex, boxAt(shownIndex)); }

QRectF MapCanvas::reachOf(int shownIndex, const QRectF& box) const {
  const double margin = NodeView::paintMarginBound(sheetNodes_[shownIndex]);
  return box.adjusted(-margin, -margin, margin, margin);
}

std::optional<QRectF> MapCanvas::nodeBox(const QString& id) const {
  const auto found = shownIndex_.constFind(id);
  if (found == shownIndex_.cend()) return std::nullopt;
  return boxAt(*found);
}

std::optional<QList<MapNode>> MapCanvas::wholeSheetNodes() const {
  if (!laidOut_ || (cutBranchRootId_ && *cutBranchRootId_ != rootId_)) return std::nullopt;
  return sheetNodes_;
}

std::shared_ptr<const LaidOutSheet> MapCanvas::laidOutSheet() const {
  if (!keptRun_ || !laidOut_ || cutBranchRootId_ || relayoutDeferred_ || drag_.active()) return nullptr;
  const NodeMeasurer& held = sharedMeasurer_ ? *sharedMeasurer_ : ownMeasurer_;
  // Sizes of another font or badge set than the shown ones are not the run's.
  if (held.baseTextStyle() != baseFont_ || held.badgeNodeIds() != aiContributionIds_) return nullptr;
  return std::make_shared<const LaidOutSheet>(
      LaidOutSheet{sheetNodes_, rootId_, keptRun_, &held, held.baseTextStyle(), held.badgeNodeIds()});
}

void MapCanvas::keepEdgeLayerIn(std::shared_ptr<EdgeLayerCache> kept) {
  edgeLayer_ = kept ? std::move(kept) : std::make_shared<EdgeLayerCache>();
  update();
}

int MapCanvas::builtViewCount() const {
  return int(std::count_if(shown_.begin(), shown_.end(), [](const ShownNode& entry) { return entry.view != nullptr; }));
}

void MapCanvas::rebuildIndex() {
  index_.clear();
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].placed) index_.insert(int(i), reachAt(int(i)));
}

void MapCanvas::rebuildIndexAndEdges() {
  runInParts(2, [this](int part) {
    if (part == 0)
      rebuildEdges();
    else
      rebuildIndex();
  });
}

void MapCanvas::rebuildEdges() {
  releaseOffThread(std::exchange(edges_, makeEdges(nullptr, false)));
  movingEdges_.reset();
  rebuildRelationLabels();
}

std::unique_ptr<EdgePainter> MapCanvas::makeEdges(const QSet<QString>* moving, bool movingPart) const {
  const auto inPart = [&](const QString& id) { return !moving || moving->contains(id) == movingPart; };
  auto nodes = std::make_shared<QList<MapNode>>();
  auto anchors = std::make_shared<AnchorMap>();
  auto boxes = std::make_shared<BoxMap>();
  anchors->reserve(moving && movingPart ? 2 * moving->size() : shownIndex_.size());
  boxes->reserve(moving && movingPart ? 2 * moving->size() : shownIndex_.size());
  const auto addAnchorAt = [&](int slot) {
    const QPointF centre = centreAt(slot);
    anchors->insert(idAt(slot), centre);
    boxes->insert(idAt(slot), boxAround(centre, shown_[size_t(slot)].size));
  };
  const auto addAnchor = [&](const QString& id) {
    const auto found = shownIndex_.constFind(id);
    if (found != shownIndex_.cend()) addAnchorAt(*found);
  };
  if (moving && movingPart) {
    // Only the dragged branch: look its nodes up instead of walking the whole sheet.
    for (const QString& id : *moving) {
      const auto found = shownIndex_.constFind(id);
      if (found == shownIndex_.cend()) continue;
      const MapNode& node = sheetNodes_[*found];
      nodes->append(node);
      addAnchor(id);
      if (node.parentId) addAnchor(*node.parentId);
    }
  } else if (!moving) {
    *nodes = sheetNodes_;
    // Each slot's own place, without looking its id up; an id that two placed nodes share is given
    // the place of the slot the table of shown nodes names, as a lookup would. Filed in parts by
    // shard on the bands' threads (a first fold files every shown node): each part writes only its
    // own shards, in slot order as one pass would, and reads the shown nodes and the layout, which
    // nothing writes meanwhile.
    const qsizetype count = qsizetype(shown_.size());
    std::vector<quint8> shardOfSlot(static_cast<size_t>(count));
    const int parts = partsFor(count, lookupsPerPart);
    runInParts(parts, [&](int part) {
      for (qsizetype i = count * part / parts; i < count * (part + 1) / parts; ++i)
        if (shown_[size_t(i)].placed) shardOfSlot[size_t(i)] = quint8(AnchorMap::shardOf(idAt(int(i))));
    });
    std::vector<QStringList> shared(static_cast<size_t>(parts));
    std::vector<qsizetype> added(static_cast<size_t>(parts));
    runInParts(parts, [&](int part) {
      const size_t first = AnchorMap::shardCount * size_t(part) / size_t(parts);
      const size_t end = AnchorMap::shardCount * size_t(part + 1) / size_t(parts);
      for (qsizetype i = 0; i < count; ++i) {
        const size_t shard = shardOfSlot[size_t(i)];
        if (!shown_[size_t(i)].placed || shard < first || shard >= end) continue;
        const QString& id = idAt(int(i));
        const QPointF centre = centreAt(int(i));
        boxes->insertIn(shard, id, boxAround(centre, shown_[size_t(i)].size));
        if (anchors->insertIn(shard, id, centre) == 0)
          shared[size_t(part)].append(id);
        else
          ++added[size_t(part)];
      }
    });
    for (int part = 0; part < parts; ++part) {
      anchors->addToSize(added[size_t(part)]);
      boxes->addToSize(added[size_t(part)]);
    }
    for (const QStringList& ids : shared)
      for (const QString& id : ids) addAnchor(id);
  } else {
    for (const MapNode& node : sheetNodes_) {
      if (!inPart(node.id)) continue;
      nodes->append(node);
      addAnchor(node.id);
    }
  }
  QList<MapRelation> relations;
  for (const MapRelation& relation : sheet() ? document_.relationsOnSheet(sheetId_) : QList<MapRelation>()) {
    const bool touchesMoving = moving && (moving->contains(relation.sourceId) || moving->contains(relation.targetId));
    if (moving && touchesMoving != movingPart) continue;
    relations.append(relation);
    addAnchor(relation.sourceId);
    addAnchor(relation.targetId);
  }
  return std::make_unique<EdgePainter>(EdgePainterInput{std::move(nodes), std::move(relations), std::move(anchors),
                                                        ++edgeToken_, theme_.connector, theme_.relation, branchColors_,
                                                        std::move(boxes)},
                                       runInParts);
}

void MapCanvas::rebuildRelationLabels() {
  relationLabels_.clear();
  for (const MapRelation& relation : sheet() ? document_.relationsOnSheet(sheetId_) : QList<MapRelation>()) {
    if (!relation.label || relation.label->trimmed().isEmpty()) continue;
    const auto source = shownIndex_.constFind(relation.sourceId);
    const auto target = shownIndex_.constFind(relation.targetId);
    if (source == shownIndex_.cend() || target == shownIndex_.cend()) continue;
    const auto [from, to] = relationEnds(centreAt(*source), centreAt(*target), boxAt(*source), boxAt(*target));
    relationLabels_.push_back({relation.label->trimmed(), connectorPath(from, to).pointAtPercent(0.5)});
  }
}

void MapCanvas::rebuildChips() {
  chips_.clear();
  chipBadges_.clear();
  for (const CollapsedBadge& badge : collapsedBadges(sheetNodes_, layout_.positions)) {
    const std::optional<QRectF> box = nodeBox(badge.nodeId);
    if (!box) continue;
    chips_.push_back(expandChipBeside(badge.nodeId, *box, badge.childrenOnLeft, badge.childCount, baseFont_));
    chipBadges_.push_back(badge);
  }
}

void MapCanvas::moveChipsOf(const QSet<QString>& resized) {
  for (size_t i = 0; i < chips_.size(); ++i) {
    const CollapsedBadge& badge = chipBadges_[i];
    if (!resized.contains(badge.nodeId)) continue;
    chips_[i] = expandChipBeside(badge.nodeId, *nodeBox(badge.nodeId), badge.childrenOnLeft, badge.childCount, baseFont_);
  }
}

NodeHighlights MapCanvas::highlightsOf(const QString& id) const {
  return {selected_ == id, aiChangedIds_.contains(id), drag_.active() && drag_.draggedIds().contains(id),
          findMatches_.contains(id), currentFind_ == id};
}

void MapCanvas::refreshHighlights(const QSet<QString>& ids) {
  // A view not built yet is built with the highlights it has then.
  for (const QString& id : ids)
    if (NodeView* view = builtView(id)) view->setHighlights(highlightsOf(id), theme_);
  updateNodes(ids);
}

void MapCanvas::updateNodes(const QSet<QString>& ids) {
  const QTransform shown = shownTransform();
  for (const QString& id : ids) {
    const auto found = shownIndex_.constFind(id);
    if (found == shownIndex_.cend()) continue;
    update(shown.mapRect(index_.rectOf(*found)).toAlignedRect().adjusted(-2, -2, 2, 2));
  }
}

void MapCanvas::setSelectedNodeId(const std::optional<QString>& id) {
  if (id == selected_) return;
  QSet<QString> touched;
  if (selected_) touched.insert(*selected_);
  if (id) touched.insert(*id);
  selected_ = id;
  refreshHighlights(touched);
  layoutOverlays();
  emit selectionChanged(id.value_or(QString()));
}

const NodeView* MapCanvas::nodeView(const QString& id) const {
  const auto found = shownIndex_.constFind(id);
  return found == shownIndex_.cend() ? nullptr : &viewAt(*found);
}

QTransform MapCanvas::viewTransform() const { return animator_.transform(); }

QTransform MapCanvas::shownTransform() const {
  // Dragging the root moves the whole sheet, which looks exactly like a pan of the view.
  if (drag_.active() && drag_.grabbedId() == rootId_) return pannedBy(animator_.transform(), drag_.offset() * scale());
  return animator_.transform();
}

bool MapCanvas::aiChangeBannerShown() const {
  // A running analysis of this sheet shows its own progress instead.
  return !aiChangedIds_.isEmpty() && !(services_.analysis && services_.analysis->status().isBusyOn(mapId_, sheetId_));
}

ViewportInsets MapCanvas::insets() const {
  return viewportInsets({clipboardHasContent_, selected_.has_value(), aiChangeBannerShown(), 0});
}

void MapCanvas::setViewTransform(const QTransform& matrix) { animator_.animateTo(matrix); }

void MapCanvas::zoomBy(double factor) {
  setViewTransform(zoomTransformAbout(animator_.base(), QPointF(width() / 2.0, height() / 2.0), factor));
}

void MapCanvas::resetZoom() {
  const double s = scaleOf(animator_.base());
  setViewTransform(zoomTransformAbout(animator_.base(), QPointF(width() / 2.0, height() / 2.0), 1 / s));
}

void MapCanvas::fitToScreen() {
  if (shownIndex_.isEmpty()) return;
  QRectF content;
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].placed) content = content.isNull() ? boxAt(int(i)) : content.united(boxAt(int(i)));
  setViewTransform(fitTransform(content, QSizeF(size()), insets()));
}

void MapCanvas::centreOn(const QString& nodeId) {
  const auto position = layout_.positions.constFind(nodeId);
  if (position == layout_.positions.cend()) return;
  animator_.jumpTo(transformShowing(*position, scale(), QPointF(width() / 2.0, height() / 2.0)));
}

void MapCanvas::applyFirstView() {
  firstViewApplied_ = true;
  const auto root = layout_.positions.constFind(rootId_);
  if (root != layout_.positions.cend()) {
    QList<QPointF> centres = layout_.positions.values();
    const std::optional<SavedView>& saved = keeper_ ? keeper_->savedAtStart() : std::nullopt;
    const auto restored = saved ? restoredTransform(*saved, *root, QSizeF(size()), centres) : std::nullopt;
    animator_.jumpTo(restored.value_or(transformShowing(*root, scale(), QPointF(width() / 2.0, height() / 2.0))));
  }
  if (keeper_) keeper_->enableSaving();
}

void MapCanvas::onTransformChanged() {
  zoomControls_->setScale(scale());
  if (keeper_) keeper_->viewChanged();
  update();
  emit viewTransformChanged();
}

void MapCanvas::keepOnScreenAfterResize(QSizeF oldSize) {
  if (!firstViewApplied_ || oldSize == QSizeF(size())) return;
  const QString id = selected_.value_or(rootId_);
  const auto position = layout_.positions.constFind(id);
  if (position == layout_.positions.cend()) return;
  const QRectF inner = QRectF(rect()).adjusted(resizeMargin, resizeMargin, -resizeMargin, -resizeMargin);
  if (!inner.contains(viewTransform().map(*position))) centreOn(id);
}

void MapCanvas::layoutOverlays() {
  const QSizeF viewport(size());
  const ViewportInsets in = insets();
  const ZoomControlsPlacement zoomPlace = zoomControlsPlacement(viewport, in, 0);
  zoomControls_->setVisible(zoomPlace.shown);
  if (zoomPlace.shown) {
    zoomControls_->setCompact(zoomPlace.compact);
    const QSize hint = zoomControls_->sizeHint();
    zoomControls_->setGeometry(int(zoomPlace.area.right()) - hint.width(), int(zoomPlace.area.top()), hint.width(),
                               std::min(hint.height(), int(zoomPlace.area.height())));
  }
  const auto place = [&](CanvasOverlay slot, bool shown, auto&& rectFor) {
    QWidget* widget = overlays_[size_t(slot)];
    if (!widget) return;
    widget->setVisible(shown);
    // A widget without a layout has no size hint; its minimum height then says how tall it is.
    const int height = std::max(widget->sizeHint().height(), widget->minimumHeight());
    if (shown) widget->setGeometry(rectFor(double(height)).toRect());
  };
  place(CanvasOverlay::nodeActionBar, selected_.has_value(),
        [&](double h) { return nodeActionBarRect(viewport, h, 0, bottomPanelHeight_); });
  place(CanvasOverlay::findBar, true, [&](double h) { return findBarRect(viewport, h); });
  place(CanvasOverlay::clipboardBanner, clipboardHasContent_,
        [&](double h) { return clipboardBannerRect(viewport, h); });
  place(CanvasOverlay::aiChangeBanner, aiChangeBannerShown(),
        [&](double h) { return aiChangeBannerRect(viewport, h, selected_.has_value(), bottomPanelHeight_); });
}

void MapCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (laidOut_ && !firstViewApplied_ && width() > 0 && height() > 0)
    applyFirstView();
  else
    keepOnScreenAfterResize(QSizeF(event->oldSize()));
  layoutOverlays();
}

void MapCanvas::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setFocus(Qt::OtherFocusReason);
}

void MapCanvas::paintEvent(QPaintEvent* event) {
  ++paintedFrames_;
  QPainter painter(this);
  if (shownIndex_.isEmpty()) {
    painter.fillRect(event->rect(), theme_.page);
    paintHintCard(painter);
    lastPainted_ = 0;
    return;
  }
  const QTransform shown = shownTransform();
  edgeLayer_->paint(painter, event->rect(), rect(), theme_.page, shown, edges_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setTransform(shown);
  const QRectF visible = shown.inverted().mapRect(QRectF(event->rect()));
  const double s = scaleOf(shown);
  if (movingEdges_) movingEdges_->paint(painter, visible);
  int painted = 0;
  const bool movingSubtree = drag_.active() && drag_.grabbedId() != rootId_;
  for (int i : index_.query(visible)) {
    if (movingSubtree && drag_.draggedIds().contains(idAt(i))) continue;
    // The index holds each box with the widest margin a view may paint; the view says exactly.
    const NodeView& view = viewAt(i);
    if (!view.paintBounds().intersects(visible)) continue;
    view.paint(painter, theme_, s);
    ++painted;
  }
  if (movingSubtree) {
    // The dragged nodes have left their indexed places: they are drawn on top, those in view.
    for (const QString& id : drag_.draggedIds()) {
      const auto found = shownIndex_.constFind(id);
      if (found == shownIndex_.cend()) continue;
      if (!reachAt(*found).intersects(visible)) continue;
      viewAt(*found).paint(painter, theme_, s);
      ++painted;
    }
  }
  paintLabelsAndChips(painter, visible);
  lastPainted_ = painted;
  if (sheetCopyWanted_) sheetCopyTimer_.start();
}

void MapCanvas::paintLabelsAndChips(QPainter& painter, const QRectF& visible) {
  // Relation labels sit on the middle of their curve, above the nodes so they stay readable.
  const QFont labelFont = fontWithPixelSize(baseFont_, 11);
  const QFontMetricsF labelMetrics(labelFont);
  painter.setFont(labelFont);
  QColor labelBack = theme_.panel;
  labelBack.setAlphaF(0.9f);
  for (const RelationLabel& label : relationLabels_) {
    const QSizeF size(labelMetrics.horizontalAdvance(label.text) + 10, labelMetrics.height() + 2);
    const QRectF box(label.centre - QPointF(size.width() / 2, size.height() / 2), size);
    if (!box.intersects(visible)) continue;
    painter.setPen(Qt::NoPen);
    painter.setBrush(labelBack);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(theme_.relation);
    painter.drawText(box, Qt::AlignCenter, label.text);
  }
  painter.setFont(expandChipFont(baseFont_));
  for (const ExpandChip& chip : chips_) {
    if (!chip.rect.intersects(visible)) continue;
    painter.setPen(QPen(theme_.outline, 1));
    painter.setBrush(theme_.panel);
    painter.drawRoundedRect(chip.rect, 10, 10);
    painter.setPen(theme_.onSurface);
    painter.drawText(chip.rect, Qt::AlignCenter, chip.text());
  }
}

void MapCanvas::paintHintCard(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  QFont title = fontWithPixelSize(baseFont_, 14);
  title.setBold(true);
  const QFont hint = fontWithPixelSize(baseFont_, 12);
  const QString first = QStringLiteral("Tap a node to select it");
  const QString second = QStringLiteral("Double-tap to rename · Drag to reposition");
  const QFontMetricsF titleMetrics(title);
  const QFontMetricsF hintMetrics(hint);
  const double textWidth = std::max(titleMetrics.horizontalAdvance(first), hintMetrics.horizontalAdvance(second));
  const QSizeF card(32 + 8 + textWidth + 40, std::max(32.0, titleMetrics.height() + hintMetrics.height()) + 28);
  const QRectF box(QPointF(width() / 2.0 - card.width() / 2, height() / 2.0 - card.height() / 2), card);
  QColor surface = theme_.panel;
  surface.setAlphaF(0.85f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(surface);
  painter.drawRoundedRect(box, 16, 16);
  // A fingertip: a dot in a ring.
  const QPointF touch(box.left() + 20 + 16, box.center().y());
  painter.setPen(QPen(theme_.onSurface, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(touch, 12, 12);
  painter.setBrush(theme_.onSurface);
  painter.drawEllipse(touch, 5, 5);
  const double x = box.left() + 20 + 32 + 8;
  const double top = box.center().y() - (titleMetrics.height() + hintMetrics.height()) / 2;
  painter.setPen(theme_.onSurface);
  painter.setFont(title);
  painter.drawText(QPointF(x, top + titleMetrics.ascent()), first);
  painter.setFont(hint);
  painter.drawText(QPointF(x, top + titleMetrics.height() + hintMetrics.ascent()), second);
}

} // namespace corvane
