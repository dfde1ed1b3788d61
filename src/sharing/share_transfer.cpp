/*
 * Turns a share's contents into manifest text and back. Writing goes through toJsonText, which
 * joins a small head, the rows and a small tail by hand; toJson parses that same text. Reading
 * checks the format and the required contracts before any data, then moves the rows out of the
 * parsed document, compares them with the stated counts and reads the remaining members. Times
 * travel as milliseconds since the epoch, and the parsed document is spent afterwards.
 */
#include "sharing/share_transfer.h"

#include "sharing/share_errors.h"
#include "sharing/wire_json.h"
#include "storage/schema/table_definitions.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace corvane {

namespace {

using nlohmann::ordered_json;
// A received manifest, keys in their written order.
using Json = nlohmann::ordered_json;

constexpr int kWireSchema = 1;
const std::string kContract = "causality/v1";

qint64 wireMillis(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

// Midnight in the local zone, so the instant it stands for varies with the machine's time zone.
QDateTime epochLocal() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0)); }

// A signed 64-bit integer, or none for any other value (including unsigned values past it).
std::optional<qint64> integerOf(const Json& value) {
  // Unsigned comes first because is_number_integer is also true for unsigned values, and reading
  // 2^63 as signed would wrap to a negative number. A float such as 5.0 matches neither test and
  // gives none.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(unsignedValue);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

// Milliseconds in UTC as a time; none when QDateTime cannot hold them.
std::optional<QDateTime> utcTimeOf(const Json& value) {
  const auto millis = integerOf(value);
  if (!millis) return std::nullopt;
  QDateTime time = QDateTime::fromMSecsSinceEpoch(*millis, QTimeZone::utc());
  if (!time.isValid()) return std::nullopt;
  return time;
}

ordered_json textList(const auto& ids) {
  ordered_json list = ordered_json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  return list;
}

// A member that must be an object when present; none when missing or null.
Json* objectMember(Json& object, const char* key) {
  Json* value = memberOf(object, key);
  if (value && !value->is_object()) unreadableValue(key);
  return value;
}

// The texts of a list member (missing: none); a non-list or a non-text entry is unreadable.
template <typename Add>
void readTexts(Json& object, const char* key, Add add) {
  Json* value = memberOf(object, key);
  if (!value) return;
  if (!value->is_array()) unreadableValue(key);
  for (Json& entry : *value) {
    if (!entry.is_string()) unreadableValue(key);
    add(QString::fromStdString(entry.get_ref<const std::string&>()));
  }
}

// Checks the row's values and moves it out of the parsed manifest.
ShareRow rowOf(Json& row, const std::string& table) {
  if (!row.is_object()) unreadableValue(table);
  // Binary counts as primitive in nlohmann::json, so it needs its own test to keep rows to text,
  // numbers, booleans and null.
  for (const auto& [column, value] : row.items())
    if (!value.is_primitive() || value.is_binary()) unreadableValue(column);
  // row is a reference, so without std::move the whole row would be copied. The manifest keeps an
  // emptied value in its place.
  return std::move(row);
}

// The nine synced tables first in their fixed order, then any other table the sender put in.
int tableRank(const std::string& name) {
  for (size_t i = 0; i < schema::kSyncedTables.size(); ++i)
    if (schema::kSyncedTables[i]->name == name) return int(i);
  // Unknown tables share this one rank, past the last synced table, so the stable sort in tablesOf
  // leaves them in the order they were written.
  return int(schema::kSyncedTables.size());
}

std::vector<ShareTable> tablesOf(Json* tables) {
  std::vector<ShareTable> result;
  if (!tables) return result;
  for (auto& [name, rows] : tables->items()) {
    ShareTable table{name, {}};
    // A table whose value is null still gets an entry, with no rows, so rowsOf finds it.
    if (!rows.is_null()) {
      if (!rows.is_array()) unreadableValue(name);
      table.rows.reserve(rows.size());
      for (Json& row : rows) table.rows.push_back(rowOf(row, name));
    }
    result.push_back(std::move(table));
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const ShareTable& a, const ShareTable& b) { return tableRank(a.name) < tableRank(b.name); });
  return result;
}

VersionVector vectorOf(Json& value, const char* key) {
  if (!value.is_object()) unreadableValue(key);
  return VersionVector::fromJson(value);
}

} // namespace

// The pointer leads into tables, so it holds only until that vector is changed. A table that is
// present but empty gives an empty list, not null; rowCountOf returns 0 for both.
const std::vector<ShareRow>* ShareTransfer::rowsOf(std::string_view name) const {
  for (const ShareTable& table : tables)
    if (table.name == name) return &table.rows;
  return nullptr;
}

qsizetype ShareTransfer::rowCountOf(std::string_view name) const {
  const auto* rows = rowsOf(name);
  return rows ? qsizetype(rows->size()) : 0;
}

ordered_json ShareScope::toJson() const {
  ordered_json json;
  json["mapOriginId"] = mapOriginId.toStdString();
  // The sets iterate in sorted order, so equal scopes write equal text; the ancestors keep their
  // list order, which carries meaning.
  json["sheetOriginIds"] = textList(sheetOriginIds);
  json["anchorOriginIds"] = textList(anchorOriginIds);
  json["ancestorOriginIds"] = textList(ancestorOriginIds);
  json["memberOriginIds"] = textList(memberOriginIds);
  json["whole"] = whole;
  return json;
}

ShareScope ShareScope::fromJson(Json& json) {
  ShareScope scope;
  scope.mapOriginId = takeText(json, "mapOriginId");
  readTexts(json, "sheetOriginIds", [&](QString id) { scope.sheetOriginIds.insert(std::move(id)); });
  readTexts(json, "anchorOriginIds", [&](QString id) { scope.anchorOriginIds.insert(std::move(id)); });
  readTexts(json, "ancestorOriginIds", [&](QString id) { scope.ancestorOriginIds.append(std::move(id)); });
  readTexts(json, "memberOriginIds", [&](QString id) { scope.memberOriginIds.insert(std::move(id)); });
  // A scope that does not say whole is read as a branch share, the field's default of false.
  if (const Json* whole = memberOf(json, "whole")) {
    if (!whole->is_boolean()) unreadableValue("whole");
    scope.whole = whole->get<bool>();
  }
  return scope;
}

ordered_json ShareTombstone::toJson() const {
  ordered_json json;
  json["table"] = table.toStdString();
  json["originId"] = originId.toStdString();
  json["revAuthor"] = stamp.author.toStdString();
  json["revCounter"] = stamp.counter;
  json["deletedAt"] = wireMillis(deletedAt);
  return json;
}

ShareTombstone ShareTombstone::fromJson(Json& json) {
  if (!json.is_object()) unreadableValue("tombstones");
  // Unlike the scope, a tombstone has no optional members: the first one missing, in the order
  // read below, refuses the file under its own key. The return dereferences value, so this relies
  // on unreadableValue not returning.
  const auto required = [&](const char* key) -> Json& {
    Json* value = memberOf(json, key);
    if (!value) unreadableValue(key);
    return *value;
  };
  const auto text = [&](const char* key) {
    Json& value = required(key);
    if (!value.is_string()) unreadableValue(key);
    return QString::fromStdString(value.get_ref<const std::string&>());
  };
  ShareTombstone tombstone;
  tombstone.table = text("table");
  tombstone.originId = text("originId");
  tombstone.stamp.author = text("revAuthor");
  const auto counter = integerOf(required("revCounter"));
  if (!counter) unreadableValue("revCounter");
  tombstone.stamp.counter = *counter;
  // A deletion time that cannot be read refuses the file, whereas a bad exportedAt is replaced by
  // a fallback.
  const auto deletedAt = utcTimeOf(required("deletedAt"));
  if (!deletedAt) unreadableValue("deletedAt");
  tombstone.deletedAt = *deletedAt;
  return tombstone;
}

std::string ShareTransfer::toJsonText() const {
  ordered_json head;
  head["schema"] = kWireSchema;
  head["kind"] = kind.toStdString();
  head["requires"] = ordered_json::array({kContract});
  ordered_json app;
  app["name"] = "corvane";
  app["version"] = appVersion.toStdString();
  app["dbSchemaVersion"] = dbSchemaVersion;
  head["app"] = std::move(app);
  head["exportedAt"] = wireMillis(exportedAt);
  head["senderParticipantId"] = senderParticipantId.toStdString();
  head["context"] = context.toJson();
  // An absent vector is written as an explicit null, so the key is present in every manifest.
  head["since"] = since ? since->toJson() : ordered_json(nullptr);
  head["scope"] = scope.toJson();
  ordered_json counts = ordered_json::object();
  // The counts come from the same tables that are written below, and fromJson compares the two
  // when the file is read.
  for (const ShareTable& table : tables) appendMember(counts, table.name, table.rows.size());
  head["counts"] = std::move(counts);

  ordered_json tail;
  ordered_json deletions = ordered_json::array();
  for (const ShareTombstone& tombstone : tombstones) deletions.push_back(tombstone.toJson());
  tail["tombstones"] = std::move(deletions);
  tail["tombstoneHorizon"] = tombstoneHorizon ? ordered_json(wireMillis(*tombstoneHorizon)) : ordered_json(nullptr);
  tail["notes"] = {{"embeddingOmitted", true}};

  // head without its closing brace, the tables, then tail without its opening brace.
  std::string text = head.dump();
  // The joins work because head and tail both have members. {"a":1} and {"b":2} with no tables
  // become {"a":1,"tables":{},"b":2}; an empty head or tail would leave a stray comma.
  text.back() = ',';
  text += "\"tables\":{";
  for (size_t t = 0; t < tables.size(); ++t) {
    if (t) text += ',';
    // Dumping the name as a JSON value adds the quotes and escapes any character that needs it.
    text += ordered_json(tables[t].name).dump();
    text += ":[";
    for (size_t r = 0; r < tables[t].rows.size(); ++r) {
      if (r) text += ',';
      text += tables[t].rows[r].dump();
    }
    text += ']';
  }
  text += "},";
  const std::string rest = tail.dump();
  // Copies rest from index 1 on, which skips its opening brace.
  text.append(rest, 1);
  return text;
}

// Parsing the written text keeps one definition of the layout, at the cost of holding text and
// document together for a moment.
ordered_json ShareTransfer::toJson() const { return ordered_json::parse(toJsonText()); }

ShareTransfer ShareTransfer::fromJson(Json& json) {
  const auto schemaFound = json.find("schema");
  // A version given as text or as 1.0 counts as missing. Without a known format nothing after this
  // can be interpreted, so it is the first check.
  if (schemaFound == json.end() || !schemaFound->is_number_integer())
    throw ShareMalformed(QStringLiteral("no wire-contract version"));
  // Non-negative integers parse as unsigned; a negative schema is below every format and reads.
  if (schemaFound->is_number_unsigned() && schemaFound->get<std::uint64_t>() > std::uint64_t(kWireSchema))
    throw ShareUnsupported(QStringLiteral("this file uses payload format %1; this build reads up to %2")
                               .arg(schemaFound->get<std::uint64_t>())
                               .arg(kWireSchema));

  // Unknown contracts are gathered before refusing, so the message names all of them at once. A
  // file without the list requires nothing and passes.
  QStringList unknown;
  readTexts(json, "requires", [&](QString contract) {
    if (contract.toStdString() != kContract) unknown.append(std::move(contract));
  });
  if (!unknown.isEmpty())
    throw ShareUnsupported(QStringLiteral("this file needs %1, which this version of the app does not implement")
                               .arg(unknown.join(QStringLiteral(", "))));

  // The type of app is checked before the tables are read, but its members wait until the counts
  // have been compared.
  Json* app = objectMember(json, "app");
  ShareTransfer transfer;
  // Must come before the counts, which are compared with the rows held here. From this point the
  // rows in json are moved-from.
  transfer.tables = tablesOf(objectMember(json, "tables"));

  if (Json* counts = objectMember(json, "counts")) {
    // Found by hash: a file may name as many tables as it has counts.
    std::unordered_map<std::string_view, qsizetype> carriedRows;
    // The keys are views into the names in transfer.tables, so that vector must not change while
    // the map is in use.
    for (const ShareTable& table : transfer.tables) carriedRows.emplace(table.name, qsizetype(table.rows.size()));
    for (const auto& [table, stated] : counts->items()) {
      // A count that is not an integer is passed over, and a carried table with no count is not
      // compared at all.
      if (!stated.is_number_integer()) continue;
      const auto found = carriedRows.find(table);
      // A table that is counted but not carried has 0 rows: a stated 0 passes, a stated 3 is
      // refused.
      const qsizetype carried = found == carriedRows.end() ? 0 : found->second;
      // Comparing in the stated value's own signedness keeps a huge count from wrapping into a
      // match; a negative one never equals a row count.
      const bool same = stated.is_number_unsigned() ? stated.get<std::uint64_t>() == std::uint64_t(carried)
                                                    : stated.get<std::int64_t>() == carried;
      if (!same)
        throw ShareMalformed(QStringLiteral("the file says %1 has %2 rows but carries %3")
                                 .arg(QString::fromStdString(table), QString::fromStdString(stated.dump()))
                                 .arg(carried));
    }
  }

  if (app) {
    transfer.appVersion = takeText(*app, "version");
    // A file that gives no version reads as 0, not as the struct's default of 14, which would pass
    // for a version the sender had stated.
    transfer.dbSchemaVersion = 0;
    if (const Json* version = memberOf(*app, "dbSchemaVersion")) {
      const auto value = integerOf(*version);
      if (!value) unreadableValue("dbSchemaVersion");
      transfer.dbSchemaVersion = *value;
    }
  } else {
    transfer.dbSchemaVersion = 0;
  }

  const auto exported = json.find("exportedAt");
  // Missing, null, non-integer and out-of-range times all fall back to the local epoch, so a bad
  // export time does not block reading.
  transfer.exportedAt = exported == json.end() ? epochLocal() : utcTimeOf(*exported).value_or(epochLocal());
  transfer.senderParticipantId = takeText(json, "senderParticipantId");
  if (Json* context = memberOf(json, "context")) transfer.context = vectorOf(*context, "context");
  // Leaves since unset when the member is absent, which is different from an empty vector.
  if (Json* since = memberOf(json, "since")) transfer.since = vectorOf(*since, "since");
  transfer.kind = takeText(json, "kind", QStringLiteral("snapshot"));
  if (Json* scope = objectMember(json, "scope")) transfer.scope = ShareScope::fromJson(*scope);

  if (Json* tombstones = memberOf(json, "tombstones")) {
    if (!tombstones->is_array()) unreadableValue("tombstones");
    transfer.tombstones.reserve(tombstones->size());
    for (Json& entry : *tombstones) transfer.tombstones.push_back(ShareTombstone::fromJson(entry));
  }
  const auto horizon = json.find("tombstoneHorizon");
  // A null, which toJsonText writes when there is no horizon, leaves it unset, and so does a value
  // of the wrong type.
  if (horizon != json.end()) transfer.tombstoneHorizon = utcTimeOf(*horizon);
  return transfer;
}

} // namespace corvane
