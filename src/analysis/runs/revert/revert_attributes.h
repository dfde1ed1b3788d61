#pragma once

#include "model/node_attribute.h"

#include <QString>

#include <optional>

namespace corvane {

class AppDatabase;

// A stored attributes_json read leniently, for a revert that must go through whatever a row
// holds: none, empty text, text that is not JSON and JSON that is not a list give an empty list;
// entries that are not objects with a text "key" and a text "value" are skipped.
NodeAttributeList parseAttributeList(const std::optional<QString>& attributesJson);

// The node's stored attributes read the same way; empty when the node is missing.
NodeAttributeList readNodeAttributes(AppDatabase& database, const QString& nodeId);

} // namespace corvane
