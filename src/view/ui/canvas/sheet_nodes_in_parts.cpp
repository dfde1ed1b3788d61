#include "view/ui/canvas/sheet_nodes_in_parts.h"

#include "view/canvas/parts_runner.h"
#include "view/ui/canvas/banded_paint.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace corvane {

namespace {

// Nodes a thread takes at least: fewer cost more to hand out than they save.
constexpr qsizetype nodesPerPart = 4096;

} // namespace

QList<MapNode> sheetNodesInParts(const MapDocument& document, const QString& sheetId) {
  const QList<MapNode>& nodes = document.nodes;
  const qsizetype count = nodes.size();
  const int parts = partsFor(count, nodesPerPart);
  if (parts == 1) return document.nodesOnSheet(sheetId);
  const auto firstOf = [&](int part) { return count * part / parts; };
  // Safe on several threads: every part reads the document's nodes through const access only
  // (a copied node's strings count their holders atomically) and writes only its own entries of
  // `onSheet` and, below, its own run of the result's entries.
  std::vector<qsizetype> onSheet(size_t(parts) + 1);
  runInParts(parts, [&](int part) {
    onSheet[size_t(part) + 1] =
        std::count_if(nodes.cbegin() + firstOf(part), nodes.cbegin() + firstOf(part + 1),
                      [&](const MapNode& node) { return node.sheetId == sheetId; });
  });
  std::partial_sum(onSheet.begin(), onSheet.end(), onSheet.begin());
  // A map of one sheet shares its list instead of copying every node.
  if (onSheet.back() == count) return nodes;
  if (onSheet.back() == 0) return {};
  QList<MapNode> result;
  result.reserve(onSheet.back());
  // Fresh storage of tens of megabytes: its pages are first touched here on every thread at once,
  // as faulting them in one by one while the entries are made took most of the copy's time. The
  // bytes are storage the list owns and has made no entry in yet.
  char* const storage = reinterpret_cast<char*>(result.data());
  const qsizetype bytes = result.capacity() * qsizetype(sizeof(MapNode));
  runInParts(parts, [&](int part) {
    std::memset(storage + bytes * part / parts, 0, size_t(bytes * (part + 1) / parts - bytes * part / parts));
  });
  result.resize(onSheet.back());
  MapNode* const into = result.data();
  runInParts(parts, [&](int part) {
    MapNode* out = into + onSheet[size_t(part)];
    for (qsizetype i = firstOf(part); i < firstOf(part + 1); ++i)
      if (const MapNode& node = nodes[i]; node.sheetId == sheetId) *out++ = node;
  });
  return result;
}

} // namespace corvane
