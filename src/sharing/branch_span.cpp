#include "sharing/branch_span.h"

#include "sharing/share_errors.h"

#include <QHash>
#include <QSet>

namespace corvane {

namespace {

[[noreturn]] void refuseDepth() {
  throw ShareTooLarge(QStringLiteral("a node is nested more than %1 levels deep").arg(kMaxShareDepth));
}

// The children of every node as one flat array in row order: those of node i are
// children[first[i]] up to children[first[i + 1]].
struct ChildIndex {
  std::vector<int> first;
  std::vector<int> children;

  explicit ChildIndex(const std::vector<int>& parentOf) : first(parentOf.size() + 1, 0), children(parentOf.size()) {
    for (int parent : parentOf)
      if (parent >= 0) ++first[size_t(parent) + 1];
    for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    std::vector<int> next(first.begin(), first.end() - 1);
    for (size_t child = 0; child < parentOf.size(); ++child)
      if (const int parent = parentOf[child]; parent >= 0) children[size_t(next[size_t(parent)]++)] = int(child);
  }
};

} // namespace

BranchSpan branchSpan(const std::vector<NodeParent>& nodes, const QStringList& anchors) {
  QHash<QString, int> indexOf;
  indexOf.reserve(qsizetype(nodes.size()));
  for (size_t i = 0; i < nodes.size(); ++i) indexOf.insert(nodes[i].id, int(i));

  std::vector<int> starts;
  for (const QString& anchor : anchors)
    if (const auto found = indexOf.constFind(anchor); found != indexOf.constEnd()) starts.push_back(found.value());
  BranchSpan span;
  if (starts.empty()) return span;

  std::vector<int> parentOf(nodes.size(), -1);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].parentId) parentOf[i] = int(indexOf.value(*nodes[i].parentId, -1));

  // The chain above each start, nearest first; its length is the start's depth. A walk ends at a
  // node it has already passed (a loop) or at a parent that is no node.
  std::vector<std::vector<int>> chains(starts.size());
  std::vector<size_t> walkMark(nodes.size(), 0);
  for (size_t s = 0; s < starts.size(); ++s) {
    const size_t walk = s + 1;
    walkMark[size_t(starts[s])] = walk;
    for (int current = parentOf[size_t(starts[s])]; current >= 0 && walkMark[size_t(current)] != walk;
         current = parentOf[size_t(current)]) {
      if (chains[s].size() == size_t(kMaxShareDepth)) refuseDepth();
      walkMark[size_t(current)] = walk;
      chains[s].push_back(current);
    }
  }

  const ChildIndex index(parentOf);
  std::vector<bool> isMember(nodes.size(), false);
  std::vector<std::pair<size_t, int>> stack;  // (depth below the chain's top, node)
  for (size_t s = 0; s < starts.size(); ++s) stack.emplace_back(chains[s].size(), starts[s]);
  while (!stack.empty()) {
    const auto [depth, node] = stack.back();
    stack.pop_back();
    if (isMember[size_t(node)]) continue;
    if (depth > size_t(kMaxShareDepth)) refuseDepth();
    isMember[size_t(node)] = true;
    span.members.append(nodes[size_t(node)].id);
    for (int i = index.first[size_t(node)]; i < index.first[size_t(node) + 1]; ++i)
      stack.emplace_back(depth + 1, index.children[size_t(i)]);
  }

  QSet<int> listed;
  for (const std::vector<int>& chain : chains) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (isMember[size_t(*it)] || listed.contains(*it)) continue;
      listed.insert(*it);
      span.ancestors.append(nodes[size_t(*it)].id);
    }
  }
  return span;
}

} // namespace corvane
