#pragma once

#include "sharing/share_transfer.h"

#include <QStringList>

#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

// The node rows of a transfer being repaired, indexed by their text origin ids (a later
// duplicate wins), with the sheets' roots in sheet order.
struct NodeTreeRepair {
  std::vector<ShareRow>& nodes;
  const std::vector<ShareRow>& sheets;
  std::unordered_map<std::string, size_t> indexByOrigin;
  QStringList warnings;

  NodeTreeRepair(std::vector<ShareRow>& nodes, const std::vector<ShareRow>& sheets);
  bool isNode(const ShareRow::value_type& id) const;
};

// Detaches roots from parents, and moves under a root every node whose parent is missing, that
// sits in a loop, or that hangs more than 513 levels below a root; each walk sees the repairs
// already made and looks at no more than 513 ancestors. A moved node goes under its own sheet's
// root when that travels, else under the first travelling root (taking that root's sheet with
// the nodes below it), else it becomes parentless.
void repairNodeTree(NodeTreeRepair& repair);

} // namespace corvane
