#include "model/sheet_tree.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// Equal ids, told at once where both share one string, as the nodes of successive versions of a
// list mostly do: the characters of thousands of ids need not be read.
bool sameId(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

SheetTree::SheetTree(const QList<MapNode>& nodes, const QString& rootId) : nodes_(nodes) { build(rootId); }

SheetTree::SheetTree(const QList<MapNode>& nodes, const QString& rootId, SheetTree earlier,
                     const std::vector<int>& earlierSlots, const std::vector<int>* edited)
    : nodes_(nodes) {
  if (!takeOver(earlier, earlierSlots, rootId, edited)) build(rootId);
}

void SheetTree::build(const QString& rootId) {
  indexById_.clear();
  indexById_.reserve(nodes_.size());
  for (int i = 0; i < nodes_.size(); ++i) indexById_.insert(nodes_[i].id, i);
  rootIndex_ = nodes_.isEmpty() ? -1 : std::max(0, indexOf(rootId));
  auto parents = std::make_shared<std::vector<int>>();
  parents->reserve(size_t(nodes_.size()));
  // Siblings mostly stand together in the list: a parent id equal to the one before is not looked up again.
  const QString* lastParentId = nullptr;
  int lastParent = -1;
  for (const MapNode& node : nodes_) {
    if (!node.parentId) {
      parents->push_back(-1);
      continue;
    }
    if (!lastParentId || !sameId(*lastParentId, *node.parentId)) {
      lastParentId = &*node.parentId;
      lastParent = indexOf(*lastParentId);
    }
    parents->push_back(lastParent);
  }
  storedParents_ = std::move(parents);
}

bool SheetTree::takeOver(SheetTree& earlier, const std::vector<int>& earlierSlots, const QString& rootId,
                         const std::vector<int>* edited) {
  const QList<MapNode>& before = earlier.nodes_;
  if (earlierSlots.size() != size_t(nodes_.size()) || !earlier.idsAreDistinct()) return false;
  // Without the edited nodes named every node is read; with them the others are not (each read
  // costs a cache miss or two on a list of thousands of nodes).
  std::vector<bool> unread;
  if (edited) {
    unread.assign(earlierSlots.size(), true);
    for (const int i : *edited) {
      if (i < 0 || size_t(i) >= unread.size()) return false;
      unread[size_t(i)] = false;
    }
  }
  const auto isUnread = [&](size_t i) { return !unread.empty() && unread[i]; };
  std::vector<int> slotNow(size_t(before.size()), -1);
  for (size_t i = 0; i < earlierSlots.size(); ++i) {
    const int was = earlierSlots[i];
    if (was < 0) continue;
    if (was >= before.size() || slotNow[size_t(was)] >= 0 ||
        (!isUnread(i) && !sameId(before[was].id, nodes_[qsizetype(i)].id)))
      return false;
    slotNow[size_t(was)] = int(i);
  }
  indexById_ = std::move(earlier.indexById_);
  for (qsizetype was = 0; was < before.size(); ++was)
    if (slotNow[size_t(was)] < 0 && !indexById_.remove(before[was].id)) return false;
  for (int& slot : indexById_) {
    slot = slotNow[size_t(slot)];
    if (slot < 0) return false;
  }
  for (size_t i = 0; i < earlierSlots.size(); ++i) {
    if (earlierSlots[i] >= 0) continue;
    const QString& id = nodes_[qsizetype(i)].id;
    if (indexById_.contains(id)) return false;
    indexById_.insert(id, int(i));
  }
  if (indexById_.size() != nodes_.size()) return false;
  rootIndex_ = nodes_.isEmpty() ? -1 : std::max(0, indexOf(rootId));
  auto parents = std::make_shared<std::vector<int>>();
  parents->reserve(size_t(nodes_.size()));
  for (size_t i = 0; i < earlierSlots.size(); ++i) {
    const int was = earlierSlots[i];
    const int parentThen = was >= 0 ? earlier.storedParentIndex(was) : -1;
    const int parentNow = parentThen >= 0 ? slotNow[size_t(parentThen)] : -1;
    // An unedited node's parent id is the one it had, so the parent it had, still in the list,
    // is its parent (a parent gone, or one that was not in the list, is looked up by id below).
    if (isUnread(i) && parentNow >= 0) {
      parents->push_back(parentNow);
      continue;
    }
    const std::optional<QString>& parentId = nodes_[qsizetype(i)].parentId;
    if (!parentId) {
      parents->push_back(-1);
      continue;
    }
    // The parent it had, still in the list under the same id: its new index, else looked up.
    parents->push_back(parentNow >= 0 && sameId(before[parentThen].id, *parentId) ? parentNow : indexOf(*parentId));
  }
  storedParents_ = std::move(parents);
  return true;
}

SheetTree::SheetTree(const QList<MapNode>& nodes, const SheetTree& sameParents)
    : nodes_(nodes),
      indexById_(sameParents.indexById_),
      storedParents_(sameParents.storedParents_),
      rootIndex_(sameParents.rootIndex_),
      cycleCount_(sameParents.cycleCount_) {}

int SheetTree::parentIndex(int index) const { return index == rootIndex_ ? -1 : storedParentIndex(index); }

void SheetTree::forEachAncestor(int index, const std::function<bool(int)>& visit) const {
  // A chain longer than the list has repeated a node.
  qsizetype steps = 0;
  for (int parent = parentIndex(index); parent >= 0 && steps < nodes_.size(); parent = parentIndex(parent), ++steps) {
    if (!visit(parent)) return;
  }
}

std::vector<bool> SheetTree::floatingAncestorFlags(const std::vector<int>* only) const {
  enum class State : char { unknown, onPath, without, with };
  std::vector<State> states(size_t(nodes_.size()), State::unknown);
  const auto isFloating = [this](int index) { return nodes_[index].nodeType == NodeType::floating; };
  std::vector<int> path;
  const qsizetype starts = only ? qsizetype(only->size()) : nodes_.size();
  for (qsizetype k = 0; k < starts; ++k) {
    const int start = only ? (*only)[size_t(k)] : int(k);
    path.clear();
    int current = start;
    while (current >= 0 && states[size_t(current)] == State::unknown) {
      states[size_t(current)] = State::onPath;
      path.push_back(current);
      current = parentIndex(current);
    }
    auto unresolved = path.end();
    if (current >= 0 && states[size_t(current)] == State::onPath) {
      // The walk came back to its own path: every node of the cycle has all the others as
      // ancestors, itself included.
      unresolved = std::find(path.begin(), path.end(), current);
      const bool any = std::any_of(unresolved, path.end(), isFloating);
      for (auto it = unresolved; it != path.end(); ++it) states[size_t(*it)] = any ? State::with : State::without;
    }
    // The rest from the top down: each node has a floating ancestor when its parent is floating or has one.
    while (unresolved != path.begin()) {
      const int index = *--unresolved;
      const int parent = parentIndex(index);
      const bool with = parent >= 0 && (isFloating(parent) || states[size_t(parent)] == State::with);
      states[size_t(index)] = with ? State::with : State::without;
    }
  }
  std::vector<bool> flags(states.size());
  for (size_t i = 0; i < states.size(); ++i) flags[i] = states[i] == State::with;
  return flags;
}

bool SheetTree::isWithin(const QString& id, const QString& ancestorId) const {
  if (id == ancestorId) return true;
  const int index = indexOf(id);
  bool found = false;
  if (index >= 0) forEachAncestor(index, [&](int ancestor) {
      found = nodes_[ancestor].id == ancestorId;
      return !found;
    });
  return found;
}

qsizetype SheetTree::countNodesOnParentCycles() const {
  if (!*cycleCount_) *cycleCount_ = countCycles();
  return **cycleCount_;
}

qsizetype SheetTree::countCycles() const {
  enum class Mark : char { unseen, onPath, done };
  std::vector<Mark> marks(size_t(nodes_.size()), Mark::unseen);
  qsizetype count = 0;
  std::vector<int> path;
  for (int start = 0; start < nodes_.size(); ++start) {
    path.clear();
    int current = start;
    while (current >= 0 && marks[size_t(current)] == Mark::unseen) {
      marks[size_t(current)] = Mark::onPath;
      path.push_back(current);
      current = storedParentIndex(current);
    }
    if (current >= 0 && marks[size_t(current)] == Mark::onPath) {
      // The walk came back to a node of its own path: from there on the path is the cycle.
      count += qsizetype(path.end() - std::find(path.begin(), path.end(), current));
    }
    for (int index : path) marks[size_t(index)] = Mark::done;
  }
  return count;
}

} // namespace corvane
