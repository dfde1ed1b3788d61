#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// A receiver moves a node hanging deeper than this below its root up to the root, so a deeper
// node cannot travel as it is.
inline constexpr int kMaxShareDepth = 513;

// One node of the map and its parent, in row order.
struct NodeParent {
  QString id;
  std::optional<QString> parentId;
};

// What travels of the branches below a set of anchors.
struct BranchSpan {
  QStringList ancestors;  // the chain above the anchors, root first, each once
  QStringList members;    // the anchors and every node below them
};

// The span of the anchors that are nodes, in the anchors' order: the nodes below them and the
// chains above them, each node visited once. Throws ShareTooLarge "a node is nested more than 513
// levels deep" when any of them hangs deeper than that below the top of its chain, instead of
// sending a tree the other copy would rearrange.
BranchSpan branchSpan(const std::vector<NodeParent>& nodes, const QStringList& anchors);

} // namespace corvane
