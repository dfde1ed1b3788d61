/*
 * Turns the attributes_json text of a node row into a list of key and value pairs, falling back to
 * an empty or shorter list instead of reporting an error. The row reader passes its column to the
 * parser, so both entry points are equally lenient.
 */
#include "analysis/runs/revert/revert_attributes.h"

#include "analysis/runs/journal/journal_json.h"
#include "app/log/json_depth.h"
#include "app/log/ordered_json_reader.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

QString jsonString(const JournalJson& value) { return QString::fromStdString(value.get<std::string>()); }

} // namespace

NodeAttributeList parseAttributeList(const std::optional<QString>& attributesJson) {
  NodeAttributeList list;
  if (!attributesJson || attributesJson->isEmpty()) return list;
  const QByteArray utf8 = attributesJson->toUtf8();
  // The view only points into the bytes of utf8, so that array is a named local.
  const std::optional<JournalJson> json =
      tryParseOrderedJson(std::string_view(utf8.constData(), size_t(utf8.size())), nullptr, kMaxJsonDepth);
  if (!json || !json->is_array()) return list;
  for (const JournalJson& entry : *json) {
    if (!entry.is_object()) continue;
    const auto key = entry.find("key");
    const auto value = entry.find("value");
    if (key == entry.end() || value == entry.end() || !key->is_string() || !value->is_string()) continue;
    // Order and repeated keys are kept. An entry a=1 is appended when 1 is quoted; an unquoted 1
    // is skipped.
    list.append({jsonString(*key), jsonString(*value)});
  }
  return list;
}

NodeAttributeList readNodeAttributes(AppDatabase& database, const QString& nodeId) {
  const QList<sql::SqlRow> rows = database.selectRows(QStringLiteral("SELECT attributes_json FROM nodes WHERE id = ?"), {nodeId});
  if (rows.isEmpty()) return {};
  return parseAttributeList(optionalTextColumn(rows.first(), QStringLiteral("attributes_json")));
}

} // namespace corvane
