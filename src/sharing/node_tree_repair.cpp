#include "sharing/node_tree_repair.h"

#include <deque>
#include <unordered_set>

namespace corvane {

namespace {

constexpr int kMaxAncestors = 512;

const std::string* textOf(const ShareRow& row, const char* column) {
  const auto found = row.find(column);
  return found != row.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

} // namespace

NodeTreeRepair::NodeTreeRepair(std::vector<ShareRow>& nodes, const std::vector<ShareRow>& sheets)
    : nodes(nodes), sheets(sheets) {
  indexByOrigin.reserve(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i)
    if (const std::string* origin = textOf(nodes[i], "origin_id")) indexByOrigin[*origin] = i;
}

bool NodeTreeRepair::isNode(const ShareRow::value_type& id) const {
  return id.is_string() && indexByOrigin.contains(id.get_ref<const std::string&>());
}

void repairNodeTree(NodeTreeRepair& repair) {
  auto& nodes = repair.nodes;
  const auto& index = repair.indexByOrigin;

  // Sheet origin id -> its root when that root travels; the fallback root and its sheet.
  std::unordered_set<std::string> roots;
  std::unordered_map<std::string, std::string> travellingRootOfSheet;
  std::optional<std::string> fallbackRoot;
  std::optional<std::string> fallbackSheet;
  for (const ShareRow& sheet : repair.sheets) {
    const std::string* root = textOf(sheet, "root_node_id");
    if (!root) continue;
    roots.insert(*root);
    if (!index.contains(*root)) continue;
    const std::string* sheetId = textOf(sheet, "origin_id");
    if (sheetId) travellingRootOfSheet.emplace(*sheetId, *root);
    if (!fallbackRoot) {
      fallbackRoot = *root;
      if (sheetId) fallbackSheet = *sheetId;
    }
  }

  // The walk's memory: a row is remembered when its mark is the current walk's number.
  std::vector<size_t> mark(nodes.size(), 0);
  // For a node whose turn is over and that stayed below a root: how many ancestors below the root
  // its walk passed. Those ancestors all stay where they are on their own turns, so a later walk
  // that meets the node can add the count instead of climbing again; without it a broad map pays
  // one climb (with a cache miss per ancestor) for every node.
  std::vector<int> passedToRoot(nodes.size(), -1);

  // Nodes that went under another sheet's root, with the sheet they now belong to.
  std::vector<std::pair<size_t, std::string>> resheeted;
  const auto moveToRoot = [&](size_t i, const char* warning) {
    ShareRow& node = nodes[i];
    passedToRoot[i] = 0;
    const std::string* sheetId = textOf(node, "sheet_id");
    const auto own = sheetId ? travellingRootOfSheet.find(*sheetId) : travellingRootOfSheet.end();
    if (own != travellingRootOfSheet.end()) {
      node["parent_id"] = own->second;
    } else if (fallbackRoot) {
      node["parent_id"] = *fallbackRoot;
      if (fallbackSheet && (!sheetId || *sheetId != *fallbackSheet)) resheeted.emplace_back(i, *fallbackSheet);
    } else {
      node["parent_id"] = nullptr;
      passedToRoot[i] = -1;
    }
    repair.warnings.append(QString::fromLatin1(warning));
  };

  size_t walk = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const std::string* origin = textOf(nodes[i], "origin_id");
    if (!origin) continue;
    const auto parentFound = nodes[i].find("parent_id");
    const bool hasParent = parentFound != nodes[i].end() && !parentFound->is_null();
    if (roots.contains(*origin)) {
      if (hasParent) {
        nodes[i]["parent_id"] = nullptr;
        repair.warnings.append(QStringLiteral("The root node had a parent; it was detached."));
      }
      continue;
    }
    if (!hasParent) continue;
    if (!repair.isNode(*parentFound)) {
      moveToRoot(i, "A node pointed at a parent that is not in the file; it was moved to the root.");
      continue;
    }
    ++walk;
    mark[i] = walk;
    const std::string* current = &parentFound->get_ref<const std::string&>();
    int passed = 0;
    for (;;) {
      const auto at = index.find(*current);
      if (at == index.end()) break;  // repaired on its own turn
      const size_t ancestor = at->second;
      if (mark[ancestor] == walk) {
        moveToRoot(i, "A loop in the node structure was broken by moving a node to the root.");
        break;
      }
      if (roots.contains(*current)) {
        passedToRoot[i] = passed;
        break;
      }
      if (passedToRoot[ancestor] >= 0) {
        const int total = passed + 1 + passedToRoot[ancestor];
        if (total > kMaxAncestors) moveToRoot(i, "A node was nested too deeply; it was moved to the root.");
        else passedToRoot[i] = total;
        break;
      }
      if (passed == kMaxAncestors) {
        moveToRoot(i, "A node was nested too deeply; it was moved to the root.");
        break;
      }
      mark[ancestor] = walk;
      ++passed;
      current = textOf(nodes[ancestor], "parent_id");
      if (!current) break;
    }
  }

  if (resheeted.empty()) return;
  // The nodes below a node moved to another sheet's root move to that sheet with it.
  std::unordered_map<std::string, std::vector<size_t>> children;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (const std::string* parent = textOf(nodes[i], "parent_id")) children[*parent].push_back(i);
  std::vector<bool> done(nodes.size(), false);
  for (const auto& [moved, sheet] : resheeted) {
    std::deque<size_t> queue{moved};
    while (!queue.empty()) {
      const size_t i = queue.front();
      queue.pop_front();
      if (done[i]) continue;
      done[i] = true;
      nodes[i]["sheet_id"] = sheet;
      if (const std::string* origin = textOf(nodes[i], "origin_id"))
        if (const auto found = children.find(*origin); found != children.end())
          queue.insert(queue.end(), found->second.begin(), found->second.end());
    }
  }
}

} // namespace corvane
