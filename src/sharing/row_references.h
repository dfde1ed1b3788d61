#pragma once

#include "storage/schema/column_definition.h"

#include <string_view>

namespace corvane {

// A column through which a row of a synced table points at another row (map_id included).
bool isReferenceColumn(const schema::TableDefinition& table, std::string_view column);

// A reference without which the row means nothing (a node's sheet, an edge's ends, a sheet's root,
// a chat's or contribution's node).
bool isRequiredReference(const schema::TableDefinition& table, std::string_view column);

// A text column holding a JSON list of node ids.
bool isIdListColumn(const schema::TableDefinition& table, std::string_view column);

// The synced table a reference column points into.
const schema::TableDefinition& referenceTarget(std::string_view column);

// The synced table of that name, or null.
const schema::TableDefinition* syncedTableNamed(std::string_view name);

} // namespace corvane
