/*
 * Turns a stored database row into the JSON object that travels in a share. A per-table plan
 * settles which columns travel and how each value is translated, and the row's values are then run
 * through that plan in column order. Local ids in references, id lists and node links are
 * exchanged for origin ids through the map the caller supplies. Keys kept in ext_json are appended
 * last, after the columns.
 */
#include "sharing/wire_row.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "app/log/ordered_json_reader.h"
#include "model/node_links.h"
#include "sharing/row_references.h"
#include "sharing/wire_json.h"
#include "storage/schema/table_definitions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

namespace {

using Json = ShareRow;
using std::string_view;

// Local bookkeeping that means nothing on another copy; the embedding is rebuilt there.
constexpr std::array<string_view, 6> kLeftOutEverywhere{"id",          "ext_json",   "participant_id", "rev_counter_next",
                                                         "shared_at",   "tombstone_horizon"};

// Table definitions are told apart by address, so the caller must pass the schema's own objects; a
// copy of the nodes definition would let its embedding through.
bool isLeftOut(const schema::TableDefinition& table, string_view column, bool whole) {
  if (std::ranges::find(kLeftOutEverywhere, column) != kLeftOutEverywhere.end()) return true;
  if (&table == &schema::kNodesTable && column == "embedding") return true;
  return !whole && &table == &schema::kMapsTable && column == "properties_json";
}

Json text(const QString& value) { return value.toStdString(); }

Json wireValue(const sql::SqlValue& value) {
  return std::visit(
      [](const auto& stored) -> Json {
        using T = std::decay_t<decltype(stored)>;
        if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) return stored;
        else if constexpr (std::is_same_v<T, QString>) return text(stored);
        // No travelling column holds bytes; the one that does (the embedding) is left out.
        else return nullptr;
      },
      value);
}

// An id without an entry stands for itself, so a reference to a row outside the map keeps its
// local id.
QString originOf(const QString& id, const OriginIds& origins) { return origins.value(id, id); }

Json referenceValue(const sql::SqlValue& value, const OriginIds& origins) {
  // Anything but text becomes null, as a reference can only be an id.
  const auto* id = std::get_if<QString>(&value);
  return id ? text(originOf(*id, origins)) : Json(nullptr);
}

Json linkValue(const sql::SqlValue& value, const OriginIds& origins) {
  const auto* link = std::get_if<QString>(&value);
  if (!link) return wireValue(value);
  const std::optional<QString> target = parseNodeLink(*link);
  if (!target) return text(*link);
  // Unlike a plain reference, a node link with an unknown target is dropped to null. With n1
  // mapped to o1, a link to n1 becomes "node:o1"; text that is no node link is kept as it stands.
  const auto found = origins.constFind(*target);
  return found == origins.constEnd() ? Json(nullptr) : text(QStringLiteral("node:") + found.value());
}

Json idListValue(const sql::SqlValue& value, const OriginIds& origins) {
  const QStringList ids = decodeIdList(value);
  // Null, unreadable text and an empty list have no ids to translate and travel unchanged.
  if (ids.isEmpty()) return wireValue(value);
  Json list = Json::array();
  for (const QString& id : ids) list.push_back(text(originOf(id, origins)));
  // The list is dumped back to text because the column holds JSON as a string, not as a nested
  // array. With a mapped to x and b unmapped, the stored text ["a","b"] becomes ["x","b"];
  // elements that are not text are lost in decoding.
  return text(QString::fromStdString(list.dump()));
}

// The JSON held in a text column, or none when it is absent, too deep to handle safely or no JSON.
std::optional<Json> parsedColumn(const sql::SqlValue& column) {
  // The depth check runs before the parser sees the text. Both failures end in none, so one bad
  // column does not stop the row from being built.
  const auto* stored = std::get_if<QString>(&column);
  if (!stored || stored->isEmpty()) return std::nullopt;
  const std::string source = stored->toStdString();
  try {
    requireJsonDepth(source, QStringLiteral("A stored column"));
  } catch (const FormatException&) {
    return std::nullopt;
  }
  try {
    // In its written order, so ext_json's keys travel in the order they are stored.
    return parseOrderedJson(source);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// A travelling column with what its value becomes, worked out once per table rather than per row.
struct WireColumn {
  // Decides the translation in toWireRow: origin falls back to the row's id, reference, idList and
  // link go through the origin ids, and plain is copied.
  enum class Role { plain, origin, reference, idList, link };
  QString key;
  std::string name;
  Role role;
};

std::vector<WireColumn> planOf(const schema::TableDefinition& table, bool whole) {
  std::vector<WireColumn> plan;
  for (const schema::ColumnDefinition& column : table.columns) {
    if (isLeftOut(table, column.name, whole)) continue;
    auto role = WireColumn::Role::plain;
    // The tests run in order and the first match wins, so origin_id keeps its fallback to the
    // row's id whatever the later tests would say.
    if (column.name == "origin_id") role = WireColumn::Role::origin;
    else if (isReferenceColumn(table, column.name)) role = WireColumn::Role::reference;
    else if (isIdListColumn(table, column.name)) role = WireColumn::Role::idList;
    else if (&table == &schema::kNodesTable && column.name == "link") role = WireColumn::Role::link;
    plan.push_back({schema::toQString(column.name), std::string(column.name), role});
  }
  return plan;
}

// The plans of the synced tables, whole and branch; another table is planned on each call.
const std::vector<WireColumn>& wireColumnsOf(const schema::TableDefinition& table, bool whole) {
  // Built once, on the first call, and only read afterwards, so references into it stay valid.
  // Index 0 is the branch plan and index 1 the whole-map plan.
  static const auto plans = [] {
    std::vector<std::pair<const schema::TableDefinition*, std::array<std::vector<WireColumn>, 2>>> all;
    for (const schema::TableDefinition* synced : schema::kSyncedTables)
      all.push_back({synced, {planOf(*synced, false), planOf(*synced, true)}});
    return all;
  }();
  for (const auto& [synced, plan] : plans)
    if (synced == &table) return plan[whole ? 1 : 0];
  // The returned reference lasts only until the next call on this thread for a table that is not
  // synced, as that call overwrites the plan.
  thread_local std::vector<WireColumn> other;
  other = planOf(table, whole);
  return other;
}

} // namespace

QString originIdOf(const sql::SqlRow& row) {
  const auto textAt = [&row](const QString& column) -> const QString* {
    const auto found = row.constFind(column);
    return found == row.constEnd() ? nullptr : std::get_if<QString>(&found.value());
  };
  // A column that is absent or not text counts as null here. With neither column usable the result
  // is an empty string.
  if (const QString* origin = textAt(QStringLiteral("origin_id"))) return *origin;
  const QString* id = textAt(QStringLiteral("id"));
  return id ? *id : QString();
}

ShareRow toWireRow(const schema::TableDefinition& table, const sql::SqlRow& row, const OriginIds& origins, bool whole) {
  ShareRow wire = ShareRow::object();
  for (const WireColumn& column : wireColumnsOf(table, whole)) {
    const auto found = row.constFind(column.key);
    // A column the row does not carry is left out of the object, while one stored as null is
    // written as null. This holds for origin_id too: its fallback to the id needs the column to be
    // present.
    if (found == row.constEnd()) continue;
    Json value;
    switch (column.role) {
      case WireColumn::Role::origin: value = text(originIdOf(row)); break;
      case WireColumn::Role::reference: value = referenceValue(found.value(), origins); break;
      case WireColumn::Role::idList: value = idListValue(found.value(), origins); break;
      case WireColumn::Role::link: value = linkValue(found.value(), origins); break;
      case WireColumn::Role::plain: value = wireValue(found.value()); break;
    }
    appendMember(wire, column.name, std::move(value));  // the plan names each column once
  }
  // Must follow the loop: the appended keys come after the columns, and no duplicate search is
  // made.
  mergeExtJson(wire, row.value(QStringLiteral("ext_json")), table);
  return wire;
}

void mergeExtJson(ShareRow& wire, const sql::SqlValue& extJson, const schema::TableDefinition& table) {
  std::optional<Json> parsed = parsedColumn(extJson);
  if (!parsed || !parsed->is_object()) return;
  // The parsed object holds each key once and none of them is a column, so none is in `wire` yet.
  for (auto& [key, value] : parsed->items())
    if (!table.column(key)) appendMember(wire, key, std::move(value));
}

QStringList decodeIdList(const sql::SqlValue& column) {
  const std::optional<Json> parsed = parsedColumn(column);
  QStringList ids;
  if (!parsed || !parsed->is_array()) return ids;
  // Elements of other types are skipped: ["a",5,"b"] gives a and b.
  for (const Json& element : *parsed)
    if (element.is_string()) ids.append(QString::fromStdString(element.get<std::string>()));
  return ids;
}

} // namespace corvane
