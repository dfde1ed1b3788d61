#pragma once

#include "storage/schema/column_definition.h"
#include "storage/sql/sql_value.h"

#include <QSet>
#include <QString>

namespace corvane {

// Whether a row of `table` travels. A whole map sends everything; a branch sends every sheet,
// named style and the map row, the included nodes (branch and chain above it) with their chats
// and contributions, the edges and boundaries lying wholly among them, and no map chat.
bool isRowInScope(const schema::TableDefinition& table, const sql::SqlRow& row, bool whole,
                  const QSet<QString>& includedNodes);

} // namespace corvane
