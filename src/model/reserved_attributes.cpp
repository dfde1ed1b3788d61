/*
 * Splits a node's attribute list into the entries a user may edit and the reserved ones, and puts
 * the two back together without either overwriting the other. The functions build new lists and
 * leave their arguments unchanged. Whether a key is reserved is decided in one place, ignoring
 * case and surrounding spaces, while looking up one particular reserved key compares it exactly.
 * So " CVX.x" is hidden from the user, yet a change to "cvx.x" does not touch it.
 */
#include "model/reserved_attributes.h"

#include <QSet>

namespace corvane {

namespace {

const QSet<QString>& pasteStrippedKeys() {
  static const QSet<QString> keys{
      QStringLiteral("cvx.analysisKey"),        QStringLiteral("cvx.analysisRunId"),
      QStringLiteral("cvx.analysisRunAt"),      QStringLiteral("cvx.analysisHash"),
      QStringLiteral("cvx.analysisStale"),      QStringLiteral("cvx.analysisIncomplete"),
      QStringLiteral("cvx.analysisTruncated"),
  };
  return keys;
}

NodeAttributeList reservedEntries(const NodeAttributeList& list) {
  NodeAttributeList result;
  for (const NodeAttribute& attribute : list) {
    if (isReservedAttributeKey(attribute.key)) result.append(attribute);
  }
  return result;
}

// Null means the key is not mentioned, while a pointer to an empty optional means it is to be
// removed. The pointer leads into `changes`, so it must not outlive that list. When a key is
// repeated, its first change is the one found.
const std::optional<QString>* findChange(const ReservedAttributeChanges& changes, const QString& key) {
  for (const auto& [changedKey, value] : changes) {
    if (changedKey == key) return &value;
  }
  return nullptr;
}

} // namespace

bool isReservedAttributeKey(const QString& key) {
  return key.trimmed().startsWith(reservedAttributePrefix, Qt::CaseInsensitive);
}

NodeAttributeList visibleAttributes(const NodeAttributeList& list) {
  NodeAttributeList result;
  for (const NodeAttribute& attribute : list) {
    if (!isReservedAttributeKey(attribute.key)) result.append(attribute);
  }
  return result;
}

NodeAttributeList visibleAttributes(const MapNode& node) { return visibleAttributes(node.attributes); }

ReservedAttributeMap reservedAttributeMap(const NodeAttributeList& list) {
  ReservedAttributeMap map;
  for (const NodeAttribute& attribute : list) {
    if (!isReservedAttributeKey(attribute.key)) continue;
    auto it = std::find_if(map.begin(), map.end(), [&](const NodeAttribute& e) { return e.key == attribute.key; });
    if (it == map.end()) {
      map.append(attribute);
    } else {
      // A repeat overwrites the value in place: cvx.a=1, cvx.b=2, cvx.a=3 gives cvx.a=3, cvx.b=2.
      it->value = attribute.value;
    }
  }
  return map;
}

bool sameAttributeList(const NodeAttributeList& a, const NodeAttributeList& b) { return a == b; }

QString visibleAttributesJson(const NodeAttributeList& list) { return jsonText(attributeListJson(visibleAttributes(list))); }

// Reserved entries in `edited` are dropped, so an edit can neither add nor alter one.
NodeAttributeList mergeReservedAttributes(const NodeAttributeList& previous, const NodeAttributeList& edited) {
  return visibleAttributes(edited) + reservedEntries(previous);
}

QString encodeNodeAttributes(const NodeAttributeList& first, const NodeAttributeList& second) {
  // Equal visible parts keep the order in which `second` mixes its entries. With `second` as
  // cvx.r=x, a=1, a `first` of a=1 returns it unchanged, but a=2 gives a=2, cvx.r=x.
  if (visibleAttributesJson(first) == visibleAttributesJson(second)) return jsonText(attributeListJson(second));
  return jsonText(attributeListJson(visibleAttributes(first) + reservedEntries(second)));
}

NodeAttributeList decodeNodeAttributes(const std::optional<QString>& attributesJson) {
  if (!attributesJson) return {};
  return attributeListFromJson(parseJsonText(*attributesJson, QStringLiteral("attributes_json")));
}

NodeAttributeList setReservedAttributes(const NodeAttributeList& list, const ReservedAttributeChanges& changes) {
  for (const auto& change : changes) {
    if (!isReservedAttributeKey(change.first))
      throw InvalidArgumentError(QStringLiteral("reserved"), change.first, QStringLiteral("not a reserved attribute name"));
  }
  NodeAttributeList result;
  // Keys already output, so that later repeats are dropped and the second loop appends only what
  // the list lacked. For example, a=1, cvx.x=1, cvx.x=2 with cvx.x set to 5 becomes a=1, cvx.x=5.
  QSet<QString> written;
  for (const NodeAttribute& attribute : list) {
    const std::optional<QString>* change = findChange(changes, attribute.key);
    if (!change) {
      result.append(attribute);
    } else if (change->has_value() && !written.contains(attribute.key)) {
      result.append({attribute.key, **change});
      written.insert(attribute.key);
    }
  }
  for (const auto& [key, value] : changes) {
    // Removing a key the list does not hold does nothing.
    if (value && !written.contains(key)) {
      result.append({key, *value});
      written.insert(key);
    }
  }
  return result;
}

MapNode stripAnalysisAttributes(const MapNode& node) {
  const auto stripped = [](const NodeAttribute& a) { return pasteStrippedKeys().contains(a.key); };
  if (std::none_of(node.attributes.begin(), node.attributes.end(), stripped)) return node;
  NodeAttributeList kept;
  for (const NodeAttribute& attribute : node.attributes) {
    if (!stripped(attribute)) kept.append(attribute);
  }
  MapNodeChanges changes;
  changes.attributes = kept;
  return node.copyWith(changes);
}

} // namespace corvane
