/*
 * Keeps provider secrets as rows of one table, reached through a connection it only borrows.
 * Nothing is cached, so a read sees what the table holds at that moment, and the two writing
 * methods hand the connection the same change notice along with their statement.
 */
#include "storage/store/session/credential_store.h"

#include "storage/sql/connection.h"

#include <QDateTime>

namespace corvane {

namespace {
const sql::TableChange kCredentialsChanged{QStringLiteral("provider_credentials")};
}

// The upsert needs a unique index on (provider_id, credential_key); without one SQLite rejects the
// ON CONFLICT clause.
void CredentialStore::put(const QString& providerId, const QString& name, const QString& value) {
  db_.write(QStringLiteral("INSERT INTO provider_credentials (provider_id, credential_key, value, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (provider_id, credential_key) "
                           "DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
            {providerId, name, value, QDateTime::currentSecsSinceEpoch()}, kCredentialsChanged);
}

std::optional<QString> CredentialStore::get(const QString& providerId, const QString& name) {
  const auto rows = db_.selectRows(
      QStringLiteral("SELECT value FROM provider_credentials WHERE provider_id = ?1 AND credential_key = ?2"),
      {providerId, name});
  // A missing row gives nullopt while a stored empty string comes back as a string, so callers can
  // tell the two apart.
  if (rows.isEmpty()) return std::nullopt;
  return std::get<QString>(rows.first().value(QStringLiteral("value")));
}

// Zero means there was no such row, which is not an error.
int CredentialStore::remove(const QString& providerId, const QString& name) {
  return db_.write(QStringLiteral("DELETE FROM provider_credentials WHERE provider_id = ?1 AND credential_key = ?2"),
                   {providerId, name}, kCredentialsChanged);
}

QMap<QString, QString> CredentialStore::readAll(const QString& providerId) {
  QMap<QString, QString> all;
  for (const sql::SqlRow& row : db_.selectRows(
           QStringLiteral("SELECT credential_key, value FROM provider_credentials WHERE provider_id = ?1"), {providerId}))
    all.insert(std::get<QString>(row.value(QStringLiteral("credential_key"))), std::get<QString>(row.value(QStringLiteral("value"))));
  return all;
}

} // namespace corvane
