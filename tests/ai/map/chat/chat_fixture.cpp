/*
 * Reads a chat table and gives one line of text per message, so tests can compare stored
 * conversations as string lists.
 */
#include "chat_fixture.h"

namespace corvane::test {

QStringList ChatFixture::storedRows(const QString& table, bool withRevisions) {
  QStringList columns{"id", "map_id", "role", "content", "content_html", "model_name", "raw_prompt", "raw_response", "created_at"};
  // Node chats have one more column, placed right after map_id; the query and the cells both
  // follow this list.
  if (table == QLatin1String("node_chat_messages")) columns.insert(2, "node_id");
  if (withRevisions) columns << "origin_id" << "rev_author" << "rev_counter";
  QStringList lines;
  // Messages with the same stored time are ordered by role, and descending order puts "user"
  // before "assistant", so a question precedes its reply. The id settles what is still equal.
  for (const sql::SqlRow& row : rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY created_at, role DESC, id").arg(columns.join(", "), table))) {
    QStringList values;
    for (const QString& column : columns) {
      const sql::SqlValue value = row.value(column);
      if (sql::isNull(value))
        values << "NULL";
      else if (const auto* number = std::get_if<qint64>(&value))
        values << QString::number(*number);
      else if (const auto* text = std::get_if<QString>(&value))
        values << *text;
      else
        values << "?";
    }
    lines << values.join(" | ");
  }
  return lines;
}

} // namespace corvane::test
