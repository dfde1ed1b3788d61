#include "model/sheet_relayout.h"

#include "model/layout_run.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace corvane {

namespace {

bool samePoint(const std::optional<QPointF>& a, const std::optional<QPointF>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  // Exactly, not nearly: a kept place must be the one the full run computes.
  return a->x() == b->x() && a->y() == b->y();
}

// Ids that repeat (a parent id names one of them by list order) and a root that is not the one
// laid out before are left to the full run.
bool keptRunServes(const SheetTree& tree, const KeptLayoutRun& before, const SheetEdit& edit) {
  const QList<MapNode>& nodes = tree.nodes();
  if (!tree.idsAreDistinct() || edit.earlierSlots.size() != size_t(nodes.size()) ||
      before.positions.size() != size_t(edit.nodesBefore.size()))
    return false;
  return tree.rootIndex() >= 0 && edit.earlierSlots[size_t(tree.rootIndex())] == before.root;
}

// By node now, whether the edit reached its subtree: the edited nodes, every node whose parent
// changed and the parents it left, the parents of the nodes gone, every node that reads a stored
// point where it did not or the other way round (one that came below a floating node, say), and
// all their ancestors.
std::vector<bool> reachedByTheEdit(const SheetTree& tree, const KeptLayoutRun& before, const SheetEdit& edit,
                                   const std::vector<int>& slotNow, const StoredPositions& stored,
                                   const std::vector<int>& reordered) {
  const qsizetype count = tree.nodes().size();
  std::vector<bool> reached(size_t(count), false);
  const auto markUp = [&](int index) {
    // A chain longer than the list has come round a cycle of parent ids.
    for (qsizetype steps = 0; index >= 0 && !reached[size_t(index)] && steps <= count; ++steps) {
      reached[size_t(index)] = true;
      index = tree.parentIndex(index);
    }
  };
  const auto parentNowOf = [&](int was) {
    const int parent = before.parents[size_t(was)];
    return parent < 0 ? -1 : slotNow[size_t(parent)];
  };
  for (const int i : edit.edited) markUp(i);
  for (int i = 0; i < count; ++i) {
    const int was = edit.earlierSlots[size_t(i)];
    if (was < 0) continue;
    if (!samePoint(stored[size_t(i)], before.stored[size_t(was)])) markUp(i);
    const int parentThen = parentNowOf(was);
    if (tree.parentIndex(i) == parentThen) continue;
    markUp(i);
    markUp(parentThen);
  }
  for (const qsizetype gone : edit.removed) markUp(parentNowOf(int(gone)));
  for (const int parent : reordered) markUp(parent);
  return reached;
}

} // namespace

KeptLayoutRun keptTablesOf(LayoutRun&& run, StoredPositions stored, QPointF shift) {
  KeptLayoutRun kept;
  kept.stored = std::move(stored);
  kept.shift = shift;
  kept.sizes = std::move(run.sizes);
  kept.subtreeHeights = std::move(run.subtreeHeights);
  kept.positions = std::move(run.positions);
  kept.subtreeSpans = std::move(run.subtreeSpans);
  kept.analysed = std::move(run.analysed);
  kept.children = std::move(run.children);
  kept.facts = std::move(run.facts);
  kept.root = run.tree.rootIndex();
  const qsizetype count = run.tree.nodes().size();
  kept.parents.reserve(size_t(count));
  for (int i = 0; i < count; ++i) kept.parents.push_back(run.tree.parentIndex(i));
  return kept;
}

namespace {

// The run's facts, children lists and floating nodes taken over from the run before the edit,
// reading only the edited and added nodes (each of a large sheet's nodes read costs a cache miss).
// Gives, ascending, the nodes hung anew: those added, those whose parent is another node now and
// those that float now and did not or the other way round; every other node hangs where it hung
// and floats as it did, so it stands in the list of the same parent.
std::vector<int> takeTreeOver(LayoutRun& run, const KeptLayoutRun& before, const std::vector<int>& earlier,
                              const std::vector<int>& slotNow, const std::vector<bool>& isEdited) {
  const SheetTree& tree = run.tree;
  const int count = int(tree.nodes().size());
  run.facts.resize(size_t(count));
  std::vector<int> rehung;
  std::vector<bool> isRehung(size_t(count), false);
  for (int i = 0; i < count; ++i) {
    const int was = earlier[size_t(i)];
    NodeFacts& facts = run.facts[size_t(i)];
    facts = was < 0 || isEdited[size_t(i)] ? factsOf(tree.nodes()[i]) : before.facts[size_t(was)];
    bool anew = was < 0;
    if (!anew) {
      const int parentThen = before.parents[size_t(was)];
      anew = tree.parentIndex(i) != (parentThen < 0 ? -1 : slotNow[size_t(parentThen)]) ||
             facts.floating != before.facts[size_t(was)].floating;
    }
    if (!anew) continue;
    rehung.push_back(i);
    isRehung[size_t(i)] = true;
  }
  for (int parent = 0; parent < count; ++parent) {
    const int was = earlier[size_t(parent)];
    if (was < 0) continue;
    const std::vector<int>& then = before.children[size_t(was)];
    if (then.empty()) continue;
    std::vector<int>& kids = run.children[size_t(parent)];
    kids.reserve(then.size());
    for (const int child : then)
      if (const int now = slotNow[size_t(child)]; now >= 0 && !isRehung[size_t(now)]) kids.push_back(now);
  }
  // Each rehung node filed with its parent in list order, merged parent by parent: a realign under
  // a flat sheet's root edits thousands of its children.
  std::vector<std::pair<int, int>> filed;
  for (const int i : rehung)
    if (const int parent = tree.parentIndex(i); parent >= 0 && !run.facts[size_t(i)].floating)
      filed.emplace_back(parent, i);
  std::stable_sort(filed.begin(), filed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < filed.size();) {
    std::vector<int>& kids = run.children[size_t(filed[k].first)];
    const auto middle = std::ptrdiff_t(kids.size());
    for (const int parent = filed[k].first; k < filed.size() && filed[k].first == parent; ++k)
      kids.push_back(filed[k].second);
    std::inplace_merge(kids.begin(), kids.begin() + middle, kids.end());
  }
  run.floating.emplace();
  run.anyFloating = false;
  for (int i = 0; i < count; ++i) {
    if (!run.facts[size_t(i)].floating) continue;
    run.anyFloating = true;
    if (i != tree.rootIndex()) run.floating->push_back(i);
  }
  return rehung;
}

// What each node reads as its stored centre (as `storedPositions` gives it), taken over from the
// run before for the nodes that hang where they hung: the edited nodes and the subtrees of the
// rehung ones are read again (whether a node has a floating ancestor follows its ancestors), and
// the nodes the run's reading clears read none. On a sheet without cycles of parent ids, where a
// subtree ends.
StoredPositions takeStoredOver(const LayoutRun& run, const KeptLayoutRun& before, const std::vector<int>& earlier,
                               const std::vector<int>& edited, const std::vector<int>& rehung) {
  const SheetTree& tree = run.tree;
  const size_t count = size_t(tree.nodes().size());
  StoredPositions stored(count);
  for (size_t i = 0; i < count; ++i)
    if (const int was = earlier[i]; was >= 0) stored[i] = before.stored[size_t(was)];
  // Per node whose ancestors were walked: whether one of them floats.
  enum class Ancestry : char { unknown, without, with };
  std::vector<Ancestry> ancestry(count, Ancestry::unknown);
  const auto floats = [&](int index) { return run.facts[size_t(index)].floating; };
  std::vector<int> path;
  const auto floatingAbove = [&](int index) {
    // Up to the first node whose ancestry is known, then down that path setting each: every node's
    // ancestors are walked once however many rehung nodes lie below it.
    path.clear();
    for (int at = index; at >= 0 && ancestry[size_t(at)] == Ancestry::unknown; at = tree.parentIndex(at))
      path.push_back(at);
    for (auto at = path.rbegin(); at != path.rend(); ++at) {
      const int parent = tree.parentIndex(*at);
      const bool with = parent >= 0 && (floats(parent) || ancestry[size_t(parent)] == Ancestry::with);
      ancestry[size_t(*at)] = with ? Ancestry::with : Ancestry::without;
    }
    return ancestry[size_t(index)] == Ancestry::with;
  };
  const auto readAt = [&](int at, bool underFloating) {
    const bool unread = floats(at) || at == tree.rootIndex() || underFloating;
    stored[size_t(at)] = unread ? std::nullopt : storedCentre(tree.nodes()[at], false);
  };
  for (const int at : edited) readAt(at, floatingAbove(at));
  std::vector<bool> readAgain(count, false);
  std::vector<std::pair<int, bool>> pending; // a node and whether an ancestor of it floats
  for (const int top : rehung) {
    if (readAgain[size_t(top)]) continue;
    pending.emplace_back(top, floatingAbove(top));
    while (!pending.empty()) {
      const auto [at, underFloating] = pending.back();
      pending.pop_back();
      readAgain[size_t(at)] = true;
      ancestry[size_t(at)] = underFloating ? Ancestry::with : Ancestry::without;
      readAt(at, underFloating);
      for (const int child : run.children[size_t(at)])
        if (!readAgain[size_t(child)]) pending.emplace_back(child, underFloating || floats(at));
    }
  }
  if (run.readUnplaced)
    for (size_t i = 0; i < count; ++i)
      if ((*run.readUnplaced)[i]) stored[i] = std::nullopt;
  return stored;
}

// Lays the sheet out again in `run` (its reading of points set) from the run before the edit,
// leaving in `stored` what each node read and in `isEdited` the edited nodes. With `topToBottom`
// the children of each node are taken top to bottom: a node whose children the list holds in
// another order (the kept run took them in list order) counts as reached by the edit. False where
// the kept run cannot serve, or where the floating nodes do not stand top to bottom in the list.
bool relayInto(LayoutRun& run, StoredPositions& stored, std::vector<bool>& isEdited, const KeptLayoutRun& before,
               const SheetEdit& edit, NodeMeasurer& measurer, bool topToBottom) {
  const SheetTree& tree = run.tree;
  const QList<MapNode>& nodes = tree.nodes();
  if (nodes.isEmpty() || !keptRunServes(tree, before, edit)) return false;
  const std::vector<int>& earlier = edit.earlierSlots;
  const int root = tree.rootIndex();
  std::vector<int> slotNow(before.positions.size(), -1);
  for (size_t i = 0; i < earlier.size(); ++i)
    if (earlier[i] >= 0) slotNow[size_t(earlier[i])] = int(i);
  isEdited.assign(earlier.size(), false);
  for (const int i : edit.edited) isEdited[size_t(i)] = true;
  warnAboutParentCycles(tree);
  // Where parent ids run in a cycle a subtree need not end: the tables are built afresh.
  const bool takesOver = tree.countNodesOnParentCycles() == 0;
  std::vector<int> rehung;
  if (takesOver)
    rehung = takeTreeOver(run, before, earlier, slotNow, isEdited);
  else
    buildChildren(run);
  std::vector<int> reordered;
  if (topToBottom) {
    for (int i = 0; i < nodes.size(); ++i)
      if (!inTopToBottomOrder(run, run.children[size_t(i)])) reordered.push_back(i);
    run.topToBottom = true;
    // Sorted as the run of that reading sorts them.
    for (const int parent : reordered) sortChildrenTopToBottom(run, parent);
    if (!floatingNodesStandTopToBottom(run)) return false;
  }
  stored = takesOver ? takeStoredOver(run, before, earlier, edit.edited, rehung) : storedPositions(run);
  const std::vector<bool> reached = reachedByTheEdit(tree, before, edit, slotNow, stored, reordered);
  // What the edit left alone keeps its size and, where nothing below it changed, its room.
  for (int i = 0; i < nodes.size(); ++i) {
    const int was = earlier[size_t(i)];
    if (was >= 0 && !isEdited[size_t(i)]) {
      run.sizes[size_t(i)] = before.sizes[size_t(was)];
      if (!reached[size_t(i)]) run.subtreeHeights[size_t(i)] = before.subtreeHeights[size_t(was)];
    } else {
      run.sizes[size_t(i)] = measurer.measure(nodes[i], i == root);
    }
  }
  run.analysed = before.analysed;
  for (const qsizetype gone : edit.removed) run.analysed.remove(edit.nodesBefore[gone].id);
  const QString& rootId = nodes[root].id;
  for (const int i : edit.edited) {
    if (readsAsAnalysed(nodes[i], rootId))
      run.analysed.insert(nodes[i].id);
    else
      run.analysed.remove(nodes[i].id);
  }
  subtreeHeight(run, root);

  // A subtree the edit did not reach, whose node the run puts where it stood, is placed as it was.
  std::vector<int> pending;
  run.keepsSubtree = [&](int index) {
    const int was = earlier[size_t(index)];
    if (was < 0 || reached[size_t(index)] || !samePoint(run.positions[size_t(index)], before.positions[size_t(was)]))
      return false;
    qsizetype beside = 0;
    const auto queueChildren = [&](int at) {
      if (run.isCollapsed(at)) return;
      const std::vector<int>& kids = run.children[size_t(at)];
      pending.insert(pending.end(), kids.begin(), kids.end());
    };
    pending.clear();
    queueChildren(index);
    while (!pending.empty()) {
      const int at = pending.back();
      pending.pop_back();
      const int atWas = earlier[size_t(at)];
      run.positions[size_t(at)] = before.positions[size_t(atWas)];
      run.subtreeSpans[size_t(at)] = before.subtreeSpans[size_t(atWas)];
      if (!stored[size_t(at)]) ++beside;
      queueChildren(at);
    }
    run.subtreeSpans[size_t(index)] = before.subtreeSpans[size_t(was)];
    run.placedBeside += beside;
    return true;
  };
  placeFromTheRoot(run, stored);
  run.keepsSubtree = nullptr;
  return true;
}

} // namespace

const std::optional<QPointF>* ReplacedPlaces::changedAt(int index) const {
  const auto at = std::lower_bound(changed.begin(), changed.end(), index,
                                   [](const auto& entry, int wanted) { return entry.first < wanted; });
  return at != changed.end() && at->first == index ? &at->second : nullptr;
}

SheetLayout ReplacedPlaces::restoredFrom(const SheetLayout& layout, const QList<MapNode>& nodes,
                                         const KeptLayoutRun& runBefore, const QList<MapNode>& nodesBefore) const {
  if (whole) return *whole;
  SheetLayout earlier;
  if (shiftedBy.isNull()) {
    earlier = layout;
    for (const auto& [index, place] : changed) {
      if (place)
        earlier.positions.insert(nodes[index].id, *place);
      else
        earlier.positions.remove(nodes[index].id);
    }
    for (const auto& [id, place] : removed) earlier.positions.insert(id, place);
  } else {
    earlier.positions.reserve(nodesBefore.size());
    for (qsizetype i = 0; i < nodesBefore.size(); ++i)
      if (const std::optional<QPointF>& point = runBefore.positions[size_t(i)])
        earlier.positions.insert(nodesBefore[i].id, *point + runBefore.shift);
  }
  earlier.extent = extent;
  earlier.placedBeside = placedBeside;
  return earlier;
}

std::optional<SheetRelayout> relayoutSheet(const SheetTree& tree, const KeptLayoutRun& before,
                                           SheetLayout layoutBefore, const SheetEdit& edit,
                                           NodeMeasurer& measurer, SheetLayout* unused) {
  LayoutRun run(tree);
  StoredPositions stored;
  std::vector<bool> isEdited;
  if (!relayInto(run, stored, isEdited, before, edit, measurer, false)) {
    if (unused) *unused = std::move(layoutBefore);
    return std::nullopt;
  }
  const QList<MapNode>& nodes = tree.nodes();
  const std::vector<int>& earlier = edit.earlierSlots;
  const QPointF shift = MarginFit::over(run.positions).shift();
  const bool sameShift = shift.x() == before.shift.x() && shift.y() == before.shift.y();
  const QPointF shiftedBy = shift - before.shift;
  // Whether a node stands exactly where it stood, moved by `by`, both shifted into the margin.
  const auto stoodAt = [&](const std::optional<QPointF>& now, const std::optional<QPointF>& then, QPointF by) {
    if (!now || !then) return !now && !then;
    const QPointF there = (*then + before.shift) + by;
    const QPointF here = *now + shift;
    return there.x() == here.x() && there.y() == here.y();
  };
  const std::optional<QPointF> unplaced;
  const auto earlierPoint = [&](int i) -> const std::optional<QPointF>& {
    const int was = earlier[size_t(i)];
    return was >= 0 ? before.positions[size_t(was)] : unplaced;
  };
  // With a new shift the nodes that moved are named either against where they stood or against
  // that moved by the shift (the rest are then moved by it), whichever names fewer.
  std::vector<int> movedInPlace;
  std::vector<int> movedBeyondShift;
  double maxX = 0;
  double maxY = 0;
  qsizetype placedNow = 0;
  for (int i = 0; i < nodes.size(); ++i) {
    const std::optional<QPointF>& now = run.positions[size_t(i)];
    const std::optional<QPointF>& then = earlierPoint(i);
    if (!isEdited[size_t(i)] && (now || then)) {
      if (!stoodAt(now, then, {})) movedInPlace.push_back(i);
      if (!sameShift && !stoodAt(now, then, shiftedBy)) movedBeyondShift.push_back(i);
    }
    if (!now) continue;
    ++placedNow;
    const QPointF at = *now + shift;
    maxX = std::max(maxX, at.x());
    maxY = std::max(maxY, at.y());
  }
  const bool translated = !sameShift && movedBeyondShift.size() < movedInPlace.size();
  SheetRelayout result;
  result.moved = std::move(translated ? movedBeyondShift : movedInPlace);
  ReplacedPlaces& replaced = result.replaced;
  replaced.shiftedBy = translated ? shiftedBy : QPointF();
  result.layout.extent = MarginFit::extentOf(maxX, maxY);
  result.layout.placedBeside = run.placedBeside;
  QHash<QString, QPointF>& places = result.layout.positions;
  if (qsizetype(edit.edited.size() + result.moved.size()) > mostMovedToPatch(placedNow)) {
    // Naming most of the nodes (a fold or an unfold of most of the sheet) would touch most entries,
    // and a caller that sees most of the sheet move keeps the layout handed in for the way back,
    // which it would then have to make again: the new table is made afresh, and the one handed in
    // kept whole, with no copy.
    replaced.whole = std::move(layoutBefore);
    places.reserve(placedNow);
    for (int i = 0; i < nodes.size(); ++i)
      if (const std::optional<QPointF>& now = run.positions[size_t(i)]) places.insert(nodes[i].id, *now + shift);
    result.kept = keptTablesOf(std::move(run), std::move(stored), shift);
    return result;
  }
  replaced.extent = layoutBefore.extent;
  replaced.placedBeside = layoutBefore.placedBeside;
  places = std::move(layoutBefore.positions);
  for (const qsizetype gone : edit.removed) {
    const QString& id = edit.nodesBefore[gone].id;
    if (const auto was = places.find(id); was != places.end()) {
      replaced.removed.emplace_back(id, *was);
      places.erase(was);
    }
  }
  // In one pass over the table, without a lookup: moved by the shift, each place is the one the
  // nodes left unnamed have now, bit for bit (`stoodAt` checked each one).
  if (translated)
    for (QPointF& place : places) place += shiftedBy;
  // The edited and named nodes, each set with one lookup. Each place the layout handed in had is
  // its run's point plus that run's shift, exactly, as the layout computed it.
  std::vector<int> named;
  named.reserve(edit.edited.size() + result.moved.size());
  std::merge(edit.edited.begin(), edit.edited.end(), result.moved.begin(), result.moved.end(),
             std::back_inserter(named));
  for (const int i : named) {
    const std::optional<QPointF>& now = run.positions[size_t(i)];
    const std::optional<QPointF>& then = earlierPoint(i);
    if (!now && !then) continue;
    replaced.changed.emplace_back(i, then ? std::optional<QPointF>(*then + before.shift) : std::nullopt);
    // Found and written where it stands: an insert of a key the table holds copies the key in and
    // drops it again, touching each named node's id once more.
    const auto place = places.find(nodes[i].id);
    if (!now) {
      if (place != places.end()) places.erase(place);
    } else if (place != places.end()) {
      *place = *now + shift;
    } else {
      places.insert(nodes[i].id, *now + shift);
    }
  }
  // The shift found above: another pass over every place would only find it again.
  result.kept = keptTablesOf(std::move(run), std::move(stored), shift);
  return result;
}

std::optional<SheetLayout> relayoutReading(const SheetTree& tree, const KeptLayoutRun& before, const SheetEdit& edit,
                                           NodeMeasurer& measurer, LayoutReading reading) {
  LayoutRun run(tree);
  run.readUnplaced = reading.unplaced;
  StoredPositions stored;
  std::vector<bool> isEdited;
  if (!relayInto(run, stored, isEdited, before, edit, measurer, reading.topToBottom)) return std::nullopt;
  return finishedLayout(run, reading.unplacedOnly);
}

} // namespace corvane
