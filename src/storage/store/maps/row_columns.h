#pragma once

#include "storage/sql/sql_value.h"

#include <QStringList>

namespace corvane::store {

// The text in `column` of a result row; empty for NULL or another type.
QString textColumn(const sql::SqlRow& row, const QString& column);

// The node ids a boundaries row names, in stored order; anything but a JSON list of texts in
// node_ids_json names none.
QStringList boundaryMembers(const sql::SqlRow& boundaryRow);

// The select list of the nodes columns a map document is built from, the origin id included for
// its order: a node's embedding (kilobytes of search data) and the sharing stamps stay unread, so
// a load does not copy them out of every row only to drop them.
const QString& documentNodeColumns();

} // namespace corvane::store
