#pragma once

#include "app/log/app_error.h"
#include "storage/sql/connection.h"

#include <functional>

namespace corvane::sql {

// The two schema callbacks of a database: build a new one, or bring an older one up to date.
struct MigrationStrategy {
  std::function<void(Connection&)> onCreate;
  std::function<void(Connection&, int from, int to)> onUpgrade;
};

// A database written by a later build. Opening it would mean writing a schema this build does not
// know, so it is refused and left as it is.
class NewerDatabaseError : public AppError {
 public:
  NewerDatabaseError(int storedVersion, int supportedVersion);
  int storedVersion() const { return stored_; }
  QString typeName() const override { return QStringLiteral("NewerDatabaseError"); }
  QString detail() const override;

 private:
  int stored_;
  int supported_;
};

// Reads the stored version and runs the matching callback: 0 creates, a lower version upgrades,
// the current version runs nothing. The current version is written only after the callback
// returned, so an upgrade that failed part-way runs again at the next open. A higher stored
// version throws NewerDatabaseError and changes nothing.
void migrate(Connection& connection, int currentVersion, const MigrationStrategy& strategy);

} // namespace corvane::sql
