#include "storage/store/app_database.h"

#include "app/log/errors.h"

#include <algorithm>

namespace corvane {

void AppDatabase::setChatMessageHtml(const QString& table, const QString& messageId, const std::optional<QString>& html) {
  // The table name goes into the statement text, so only the two chat tables are accepted.
  static const QString kTables[] = {QStringLiteral("map_chat_messages"), QStringLiteral("node_chat_messages")};
  const QString* known = std::find(std::begin(kTables), std::end(kTables), table);
  if (known == std::end(kTables)) throw ArgumentError(QStringLiteral("Not a chat table: ") + table);
  connection().write(QStringLiteral("UPDATE %1 SET content_html = ? WHERE id = ?").arg(*known),
                     {html ? sql::SqlValue(*html) : sql::SqlValue(), messageId}, {*known, sql::ChangeKind::update});
}

} // namespace corvane
