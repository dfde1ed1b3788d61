/*
 * Turns a received transfer into one that can be merged, or refuses it. checkReceivedTransfer runs
 * the two public steps on a worker: upgradeTransferRows brings the rows to the current format,
 * then validateShareTransfer checks and repairs them. Problems with the map, the sheets or the
 * limits throw, while broken references and unreadable formatting are mended in place and reported
 * as warnings. The repairs share the node index built for the tree repair, so edges and boundaries
 * are judged against the same set of nodes.
 */
#include "sharing/transfer_validation.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "sharing/node_tree_repair.h"
#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/transfer_limits.h"
#include "storage/schema/table_definitions.h"
#include "storage/store/run_on_worker.h"

#include <functional>
#include <map>
#include <unordered_map>

namespace corvane {

namespace {

using nlohmann::json;

// Transfers at this version or above skip the upgrades; older ones are stamped with it once their
// upgrades have run.
constexpr qint64 kCurrentRowFormat = 10;

// The node origin ids of the transfer, with their rows.
using NodeIds = std::unordered_map<std::string, size_t>;

// Row upgrades by the schema version they start from; none are needed yet.
using RowUpgrade = std::function<std::vector<ShareTable>(std::vector<ShareTable>)>;
// The map's ascending keys set the order in which upgrades run. The static is built once, on first
// use.
const std::map<qint64, RowUpgrade>& rowUpgrades() {
  static const std::map<qint64, RowUpgrade> upgrades;
  return upgrades;
}

enum class JsonKind { object, list };

struct JsonColumn {
  std::string_view table;
  std::string_view column;
  JsonKind kind;
};

// The columns whose stored text is itself JSON, with the outer kind each must have.
// clearUnreadableJsonColumns looks at no others, so a new JSON column needs an entry here to be
// checked.
constexpr JsonColumn kJsonColumns[] = {
    {"maps", "properties_json", JsonKind::object},      {"nodes", "style_json", JsonKind::object},
    {"nodes", "edge_style_json", JsonKind::object},     {"nodes", "cloud_json", JsonKind::object},
    {"nodes", "task_json", JsonKind::object},           {"nodes", "icons_json", JsonKind::list},
    {"nodes", "tags_json", JsonKind::list},             {"nodes", "attributes_json", JsonKind::list},
    {"nodes", "summary_of_json", JsonKind::list},       {"edges", "style_json", JsonKind::object},
    {"named_styles", "style_json", JsonKind::object},   {"boundaries", "style_json", JsonKind::object},
    {"boundaries", "node_ids_json", JsonKind::list},
};

bool isSyncedTable(std::string_view name) {
  for (const auto* table : schema::kSyncedTables)
    if (table->name == name) return true;
  return false;
}

// A column that is absent, null or not text counts as pointing outside the transfer, just like an
// unknown id.
bool isNodeId(const NodeIds& ids, const ShareRow& row, const char* column) {
  const auto found = row.find(column);
  return found != row.end() && found->is_string() && ids.contains(found->get_ref<const std::string&>());
}

// Whether stored JSON text holds the kind its column needs. Validated without building it.
bool holdsKind(const std::string& text, JsonKind kind) {
  // These four characters are the whitespace JSON allows. The first other character settles the
  // kind cheaply: "[]" fails for an object column without a parse, while "{]" gets past this test
  // and is refused by accept.
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  if (text[first] != (kind == JsonKind::object ? '{' : '[')) return false;
  return json::accept(text);
}

// The text entries of a boundary's member list; empty for anything but readable list text.
std::vector<std::string> memberIdsOf(const ShareRow& boundary) {
  std::vector<std::string> ids;
  const auto found = boundary.find("node_ids_json");
  if (found == boundary.end() || !found->is_string()) return ids;
  const std::string& text = found->get_ref<const std::string&>();
  try {
    // The depth is checked before parsing, so text nested beyond the limit is treated as
    // unreadable and no tree is built from it.
    requireJsonDepth(text, QStringLiteral("node_ids_json"), kShareMaxJsonDepth);
  } catch (const FormatException&) {
    return ids;
  }
  // With exceptions turned off, a failed parse gives a discarded value, which is not an array and
  // so ends in the empty result.
  json list = json::parse(text, nullptr, false);
  if (!list.is_array()) return ids;
  // Entries of other types are skipped: ["a", 7, "b"] yields a and b. The strings can be moved out
  // because the list is local.
  for (json& entry : list)
    if (entry.is_string()) ids.push_back(std::move(entry.get_ref<std::string&>()));
  return ids;
}

// Finds the first table of that name, or null. The pointer goes stale as soon as tables are added
// to or erased from the vector.
ShareTable* tableOf(std::vector<ShareTable>& tables, std::string_view name) {
  for (ShareTable& table : tables)
    if (table.name == name) return &table;
  return nullptr;
}

void dropDanglingEdges(std::vector<ShareTable>& tables, const NodeIds& nodeIds,
                       QStringList& warnings) {
  ShareTable* edges = tableOf(tables, "edges");
  if (!edges) return;
  const size_t before = edges->rows.size();
  // An edge needs both ends: one unknown end is enough to drop it.
  std::erase_if(edges->rows, [&](const ShareRow& edge) {
    return !isNodeId(nodeIds, edge, "source_id") || !isNodeId(nodeIds, edge, "target_id");
  });
  if (const size_t dropped = before - edges->rows.size())
    warnings.append(QStringLiteral("%1 link(s) pointed outside the transfer and were dropped.").arg(dropped));
}

void dropDanglingBoundaryMembers(std::vector<ShareTable>& tables, const NodeIds& nodeIds,
                                 QStringList& warnings) {
  ShareTable* boundaries = tableOf(tables, "boundaries");
  if (!boundaries) return;
  size_t dropped = 0;
  // Survivors are collected in a new list because each one is also rewritten. With members a, b
  // and c and no node b, the boundary stays as ["a","c"] and is not counted as dropped; it goes
  // only when no member is left.
  std::vector<ShareRow> kept;
  kept.reserve(boundaries->rows.size());
  for (ShareRow& boundary : boundaries->rows) {
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (std::string& id : memberIdsOf(boundary))
      if (nodeIds.contains(id)) members.push_back(std::move(id));
    if (members.empty()) {
      ++dropped;
      continue;
    }
    // Written back even when no id was lost, so the stored text is a plain list of known ids from
    // here on.
    boundary["node_ids_json"] = members.dump();
    kept.push_back(std::move(boundary));
  }
  boundaries->rows = std::move(kept);
  if (dropped)
    warnings.append(
        QStringLiteral("%1 grouping(s) referred to nodes that are not in the transfer and were dropped.").arg(dropped));
}

void clearUnreadableJsonColumns(std::vector<ShareTable>& tables, QStringList& warnings) {
  size_t cleared = 0;
  for (ShareTable& table : tables)
    for (const JsonColumn& column : kJsonColumns) {
      if (column.table != table.name) continue;
      const std::string key(column.column);
      for (ShareRow& row : table.rows) {
        const auto found = row.find(key);
        // Absent and null both mean no value, so they are left alone and not counted.
        if (found == row.end() || found->is_null()) continue;
        // A value that is not text is cleared as well. The count is per column, so a node with
        // unreadable style and tags adds two.
        if (found->is_string() && holdsKind(found->get_ref<const std::string&>(), column.kind)) continue;
        *found = nullptr;
        ++cleared;
      }
    }
  if (cleared)
    warnings.append(
        QStringLiteral("%1 piece(s) of formatting could not be read and were cleared. The content itself is intact.")
            .arg(cleared));
}

// A missing maps table counts as zero rows and throws, which is why `maps` can be dereferenced
// after the count check.
void requireOneMap(const ShareTransfer& transfer) {
  const auto* maps = transfer.rowsOf("maps");
  const size_t count = maps ? maps->size() : 0;
  if (count != 1)
    throw ShareMalformed(QStringLiteral("a transfer must contain exactly one map; this one has %1").arg(count));
  // The merge matches the map row by origin id: a row of another map would land beside it.
  const auto origin = maps->front().find("origin_id");
  if (origin == maps->front().end() || !origin->is_string() ||
      QString::fromStdString(origin->get_ref<const std::string&>()) != transfer.scope.mapOriginId)
    throw ShareMalformed(QStringLiteral("the map row is not the file's map"));
}

} // namespace

ShareTransfer upgradeTransferRows(ShareTransfer transfer) {
  if (transfer.dbSchemaVersion >= kCurrentRowFormat) return transfer;
  // Only the registered upgrades are visited, so a hostile version far below costs nothing.
  const auto& upgrades = rowUpgrades();
  // Starting at version 7, upgrades registered for 7, 8 and 9 would run in that order, each taking
  // the tables the one before returned.
  for (auto it = upgrades.lower_bound(transfer.dbSchemaVersion); it != upgrades.end() && it->first < kCurrentRowFormat; ++it)
    transfer.tables = it->second(std::move(transfer.tables));
  transfer.dbSchemaVersion = kCurrentRowFormat;
  return transfer;
}

// The order matters: refusals come first, so no repair is spent on a transfer that will be
// rejected, and the limits are measured before unsynced tables are removed, so those tables' texts
// count too.
ValidatedTransfer validateShareTransfer(ShareTransfer transfer) {
  requireOneMap(transfer);
  if (transfer.rowCountOf("sheets") == 0) throw ShareMalformed(QStringLiteral("a transfer must contain at least one sheet"));
  checkTransferLimits(transfer);

  ValidatedTransfer result{std::move(transfer), {}};
  auto& tables = result.transfer.tables;
  // This must precede the tableOf calls below, since erasing shifts the tables and would leave
  // earlier pointers aimed at the wrong ones.
  std::erase_if(tables, [](const ShareTable& table) { return !isSyncedTable(table.name); });

  // Stands in for a missing table, so the repair runs the same way with no rows.
  std::vector<ShareRow> noRows;
  ShareTable* nodes = tableOf(tables, "nodes");
  const ShareTable* sheets = tableOf(tables, "sheets");
  NodeTreeRepair repair(nodes ? nodes->rows : noRows, sheets ? sheets->rows : noRows);
  repairNodeTree(repair);
  result.warnings += repair.warnings;
  // A reference into `repair`, which therefore has to outlive both drop steps.
  const NodeIds& nodeIds = repair.indexByOrigin;
  dropDanglingEdges(tables, nodeIds, result.warnings);
  dropDanglingBoundaryMembers(tables, nodeIds, result.warnings);
  clearUnreadableJsonColumns(tables, result.warnings);
  return result;
}

QCoro::Task<ValidatedTransfer> checkReceivedTransfer(ShareTransfer transfer) {
  // The lambda owns the transfer, so the worker does not depend on this function's parameter. It
  // is mutable so that it can move the rows on instead of copying them, which also means it can
  // run only once.
  auto work = [transfer = std::move(transfer)]() mutable {
    return validateShareTransfer(upgradeTransferRows(std::move(transfer)));
  };
  QCoro::Task<ValidatedTransfer> checking = runOnWorker(std::move(work));
  co_return co_await checking;
}

} // namespace corvane
