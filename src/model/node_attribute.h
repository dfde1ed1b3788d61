#pragma once

#include "model/json_members.h"

#include <QList>
#include <QString>

namespace corvane {

// One key and value of a node's attribute list; lists keep their order and may repeat a key.
struct NodeAttribute {
  QString key;
  QString value;

  Json toJson() const;
  // Both members must be texts.
  static NodeAttribute fromJson(const Json& json);

  bool operator==(const NodeAttribute&) const = default;
};

using NodeAttributeList = QList<NodeAttribute>;

Json attributeListJson(const NodeAttributeList& list);
NodeAttributeList attributeListFromJson(const Json& json);

} // namespace corvane
