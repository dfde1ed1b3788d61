/*
 * Turns the difference between two attribute lists into a single write; undo uses the same path
 * with the lists swapped.
 */
#include "model/commands/update_node_attributes_command.h"

#include "model/reserved_attributes.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

std::optional<QString> valueOf(const ReservedAttributeMap& map, const QString& key) {
  for (const NodeAttribute& entry : map)
    if (entry.key == key) return entry.value;
  return std::nullopt;
}

} // namespace

void UpdateNodeAttributesCommand::queueWrite(const NodeAttributeList& from, const NodeAttributeList& to) {
  const bool visibleChanged = !sameAttributeList(visibleAttributes(from), visibleAttributes(to));
  const ReservedAttributeMap before = reservedAttributeMap(from);
  const ReservedAttributeMap after = reservedAttributeMap(to);
  // The union of both key sets, so that a key found only in `from` is compared too.
  QStringList keys;
  for (const NodeAttribute& entry : before) keys << entry.key;
  for (const NodeAttribute& entry : after)
    if (!keys.contains(entry.key)) keys << entry.key;
  ReservedAttributeChanges changes;
  for (const QString& key : keys) {
    const std::optional<QString> value = valueOf(after, key);
    // From a=1, b=2 to b=2, c=3 the changes are a without a value and c=3; b is left out.
    if (valueOf(before, key) != value) changes.append({key, value});
  }
  database_.writeAttributes(node_.id, to, visibleChanged, changes);
}

} // namespace corvane
