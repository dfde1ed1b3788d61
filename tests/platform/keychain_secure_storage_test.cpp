#include "app/log/errors.h"
#include "platform/keychain_secure_storage.h"
#include "support/await_task.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Runs against the Secret Service of the test session; each test uses its own service name so
// parallel tests never share an entry.
class KeychainSecureStorageTest : public ::testing::Test {
 protected:
  KeychainSecureStorage storage{QStringLiteral("corvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
};

TEST_F(KeychainSecureStorageTest, WritesReadsBackAndRemoves) {
  ASSERT_TRUE(test::awaitTask(storage.isAvailable()));
  const QString key = QStringLiteral("entry");
  EXPECT_FALSE(test::awaitTask(storage.read(key)).has_value());
  const QByteArray value("c2VjcmV0IGJ5dGVz\x00\xff", 18);
  test::awaitTask(storage.write(key, value));
  EXPECT_EQ(test::awaitTask(storage.read(key)), std::optional<QByteArray>(value));
  test::awaitTask(storage.write(key, QByteArray("second")));
  EXPECT_EQ(test::awaitTask(storage.read(key)), std::optional<QByteArray>(QByteArray("second")));
  test::awaitTask(storage.remove(key));
  EXPECT_FALSE(test::awaitTask(storage.read(key)).has_value());
  // Removing what is not there succeeds.
  EXPECT_NO_THROW(test::awaitTask(storage.remove(key)));
}

TEST(KeychainWithoutService, ReportsUnavailableInsteadOfFallingBackToAFile) {
  // No session bus at all: the Secret Service cannot be reached.
  const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvane-no-bus");
  KeychainSecureStorage storage(QStringLiteral("corvane-test-nobus"));
  const bool available = test::awaitTask(storage.isAvailable());
  EXPECT_THROW(test::awaitTask(storage.write(QStringLiteral("k"), QByteArray("v"))), AppError);
  qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
  EXPECT_FALSE(available);
}

} // namespace
} // namespace corvane
