/*
 * Brings a database to the schema version the caller asks for, or refuses it, judging only by the
 * version number stored in the database.
 */
#include "storage/sql/migration.h"

namespace corvane::sql {

NewerDatabaseError::NewerDatabaseError(int storedVersion, int supportedVersion)
    : AppError(ErrorKind::Unsupported, QStringLiteral("This database was written by a newer version of Corvane.")),
      stored_(storedVersion),
      supported_(supportedVersion) {}

QString NewerDatabaseError::detail() const { return QStringLiteral("version=%1 supported=%2").arg(stored_).arg(supported_); }

void migrate(Connection& connection, int currentVersion, const MigrationStrategy& strategy) {
  const int stored = connection.userVersion();
  if (stored == currentVersion) return;
  if (stored > currentVersion) throw NewerDatabaseError(stored, currentVersion);
  // An upgrade is one call for the whole span: stored 3 and current 5 give onUpgrade(connection,
  // 3, 5), so the callback handles the versions between.
  if (stored == 0)
    strategy.onCreate(connection);
  else
    strategy.onUpgrade(connection, stored, currentVersion);
  connection.setUserVersion(currentVersion);
}

} // namespace corvane::sql
