#include "model/sheet_tree.h"

#include <vector>

namespace corvane {

SheetTree::SheetTree(const QList<MapNode>& nodes, const QString& rootId) : nodes_(nodes) {
  indexById_.reserve(nodes.size());
  for (int i = 0; i < nodes.size(); ++i) indexById_.insert(nodes[i].id, i);
  rootIndex_ = nodes.isEmpty() ? -1 : std::max(0, indexOf(rootId));
}

int SheetTree::storedParentIndex(int index) const {
  const MapNode& node = nodes_[index];
  return node.parentId ? indexOf(*node.parentId) : -1;
}

int SheetTree::parentIndex(int index) const { return index == rootIndex_ ? -1 : storedParentIndex(index); }

void SheetTree::forEachAncestor(int index, const std::function<bool(int)>& visit) const {
  // A chain longer than the list has repeated a node.
  qsizetype steps = 0;
  for (int parent = parentIndex(index); parent >= 0 && steps < nodes_.size(); parent = parentIndex(parent), ++steps) {
    if (!visit(parent)) return;
  }
}

bool SheetTree::hasFloatingAncestor(int index) const {
  bool found = false;
  forEachAncestor(index, [&](int ancestor) {
    found = nodes_[ancestor].nodeType == NodeType::floating;
    return !found;
  });
  return found;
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
