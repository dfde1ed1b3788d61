#include "storage/store/session/database_instance.h"

#include "storage/schema/schema_inspection.h"
#include "storage/schema/schema_upgrade.h"
#include "storage/sql/connection.h"
#include "storage/sql/migration.h"
#include "storage/store/boundary_writes.h"
#include "storage/store/session/cipher_database.h"
#include "storage/store/session/credential_store.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/session_key_slot.h"

namespace corvane {

DatabaseInstance::DatabaseInstance(const SessionKeySlot& slot, std::function<QString()> dataDirectory)
    : slot_(slot), dataDirectory_(std::move(dataDirectory)) {}

DatabaseInstance::~DatabaseInstance() = default;

sql::Connection& DatabaseInstance::connection() {
  if (connection_) return *connection_;
  const QString locked = QStringLiteral("Database opened while locked: no master key in the session");
  if (!slot_.isUnlocked()) throw DatabaseClosedError(locked);
  const MasterKey& key = slot_.require(locked);
  std::unique_ptr<sql::Connection> db = openKeyedDatabase(DataFiles(dataDirectory_()).database(), key);
  sql::migrate(*db, schema::kSchemaVersion, schema::appSchemaStrategy(store::sweepBoundaryWrites(*db)));
  connection_ = std::move(db);
  return *connection_;
}

CredentialStore& DatabaseInstance::credentials() {
  if (!credentials_) credentials_ = std::make_unique<CredentialStore>(connection());
  return *credentials_;
}

void DatabaseInstance::invalidate() {
  if (connection_) emit aboutToClose();
  credentials_.reset();
  connection_.reset();
  emit invalidated();
}

} // namespace corvane
