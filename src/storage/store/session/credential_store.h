#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace corvane::sql {
class Connection;
}

namespace corvane {

// Secrets of AI providers ("apiKey", "workspaceId") in the encrypted database, one row per
// provider and credential name. Built again with every database instance. Database errors reach
// the caller.
class CredentialStore {
 public:
  explicit CredentialStore(sql::Connection& db) : db_(db) {}

  // Inserts the row or replaces its value, with updated_at = now.
  void put(const QString& providerId, const QString& name, const QString& value);
  std::optional<QString> get(const QString& providerId, const QString& name);
  // The number of rows deleted.
  int remove(const QString& providerId, const QString& name);
  QMap<QString, QString> readAll(const QString& providerId);

 private:
  sql::Connection& db_;
};

} // namespace corvane
