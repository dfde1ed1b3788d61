/*
 * Runs migrate() on databases with different stored versions and checks which callback it calls,
 * which version is stored afterwards and which exceptions reach the caller.
 */
#include "storage/sql/migration.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::sql {
namespace {

struct Calls {
  QStringList log;
  bool failUpgrade = false;
  MigrationStrategy strategy() {
    // Both callbacks capture `this`, so the Calls object must outlive the strategy. The log entry
    // is made before the throw, so a failed step is recorded too.
    return {.onCreate = [this](Connection&) { log << "create"; },
            .onUpgrade = [this](Connection&, int from, int to) {
              log << QStringLiteral("upgrade %1->%2").arg(from).arg(to);
              if (failUpgrade) throw std::runtime_error("step failed");
            }};
  }
};

TEST(Migration, RunsTheCallbackThatMatchesTheStoredVersion) {
  test::TempDatabase temp;
  auto db = temp.open();
  Calls calls;
  migrate(*db, 5, calls.strategy());
  EXPECT_EQ(db->userVersion(), 5);
  // The stored version already equals the target, so this call adds nothing to the log.
  migrate(*db, 5, calls.strategy());
  migrate(*db, 7, calls.strategy());
  EXPECT_EQ(calls.log, (QStringList{"create", "upgrade 5->7"}));
  EXPECT_EQ(db->userVersion(), 7);
}

TEST(Migration, AFailedUpgradeKeepsTheOldVersionForTheNextTry) {
  test::TempDatabase temp;
  auto db = temp.open();
  // A non-zero version makes the empty database count as an existing one, which leads to the
  // upgrade instead of the creation.
  db->setUserVersion(3);
  Calls calls;
  calls.failUpgrade = true;
  EXPECT_THROW(migrate(*db, 7, calls.strategy()), std::runtime_error);
  EXPECT_EQ(db->userVersion(), 3);
}

TEST(Migration, ANewerDatabaseIsRefusedAndLeftAsItIs) {
  test::TempDatabase temp;
  auto db = temp.open();
  db->setUserVersion(15);
  Calls calls;
  try {
    migrate(*db, 14, calls.strategy());
    FAIL() << "a newer database was opened";
  } catch (const NewerDatabaseError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("This database was written by a newer version of Corvane."));
    EXPECT_EQ(error.storedVersion(), 15);
  }
  // The refusal comes before either callback has run.
  EXPECT_TRUE(calls.log.isEmpty());
  EXPECT_EQ(db->userVersion(), 15);
}

} // namespace
} // namespace corvane::sql
