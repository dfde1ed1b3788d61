#include "storage/store/app_database.h"
#include "storage/store/maps/record_rows.h"

namespace corvane {

namespace {

// `walked` with its reserved entries replaced by `reserved`: a reserved key appears once, at its
// first place and with its merged value, or not at all when the merge removed it; merged keys
// the walk never met follow at the end.
NodeAttributeList withReserved(const NodeAttributeList& walked, const ReservedAttributeMap& reserved) {
  NodeAttributeList result;
  QSet<QString> emitted;
  const auto mergedValue = [&](const QString& key) -> const NodeAttribute* {
    for (const auto& entry : reserved)
      if (entry.key == key) return &entry;
    return nullptr;
  };
  for (const NodeAttribute& attribute : walked) {
    if (!isReservedAttributeKey(attribute.key)) {
      result.append(attribute);
    } else if (const NodeAttribute* merged = mergedValue(attribute.key); merged && !emitted.contains(attribute.key)) {
      result.append(*merged);
      emitted.insert(attribute.key);
    }
  }
  for (const auto& entry : reserved)
    if (!emitted.contains(entry.key)) result.append(entry);
  return result;
}

} // namespace

void AppDatabase::writeAttributes(const QString& nodeId, const NodeAttributeList& edited, bool visibleChanged,
                                  const ReservedAttributeChanges& reservedChanges) {
  connection().inTransaction([&] {
    const auto rows = store::queryRecords<schema::DbNode>(connection(), QStringLiteral("SELECT * FROM nodes WHERE id = ?"), {nodeId});
    if (rows.isEmpty()) return;
    const schema::DbNode& row = rows.first();
    const NodeAttributeList stored = decodeNodeAttributes(row.attributesJson);
    NodeAttributeList storedReserved;
    for (const auto& attribute : stored)
      if (isReservedAttributeKey(attribute.key)) storedReserved.append(attribute);
    const ReservedAttributeMap reserved = reservedAttributeMap(setReservedAttributes(storedReserved, reservedChanges));
    const NodeAttributeList written = withReserved(visibleChanged ? edited : stored, reserved);

    schema::NodesCompanion changes;
    changes.attributesJson = std::optional<QString>(jsonText(attributeListJson(written)));
    changes.modifiedAt = QDateTime::currentDateTimeUtc();
    writeNodeCompanions(row.mapId, {{nodeId, changes}});
  });
}

} // namespace corvane
