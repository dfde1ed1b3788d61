/*
 * Drives a DatabaseGate with a real session and checks which screen it shows in each session
 * state. The fixture builds the gate around the session and records the name of every screen the
 * gate announces. The tests then type and click in those screens, or act on the session directly,
 * and wait for the gate to follow. A counter and a guarded pointer show when the application
 * widget is built and when it is destroyed.
 */
#include "app/ui/database_gate.h"
#include "storage/sql/connection.h"
#include "storage/store/session/crypto_header.h"
#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/scripted_file_picker.h"
#include "support/screen_helpers.h"
#include "support/store_app.h"
#include "support/wait_until.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace test;

const QString kPassphrase = QStringLiteral("through the gate 42");

// Members are destroyed in reverse order, so the gate goes before the app whose session it uses,
// and the app before its storage and folder.
class DatabaseGateTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  MemorySecureStorage storage;
  ScriptedFilePicker picker;
  std::unique_ptr<StoreApp> app = std::make_unique<StoreApp>(root.path(), storage);
  std::unique_ptr<DatabaseGate> gate;
  QStringList shown;
  int applicationsBuilt = 0;
  // Becomes null when the widget is deleted, which lets a test see the deletion without owning the
  // widget.
  QPointer<QWidget> application;

  QString dataDir() const { return root.path() + QStringLiteral("/data"); }
  void makeGate() {
    gate = std::make_unique<DatabaseGate>(app->session, &picker, [this] {
      ++applicationsBuilt;
      application = new QLabel(QStringLiteral("the application"));
      application->setObjectName(QStringLiteral("application"));
      return application.data();
    });
    gate->resize(900, 700);
    gate->show();
    // The signal is connected only after the gate exists, so its first screen has to be recorded
    // by hand.
    shown << gate->screen()->objectName();
    QObject::connect(gate.get(), &DatabaseGate::screenChanged, [this](QWidget* screen) { shown << screen->objectName(); });
  }
  bool showing(const char* name) {
    return waitUntil([&] { return gate->screen() && gate->screen()->objectName() == QLatin1String(name); });
  }
};

TEST_F(DatabaseGateTest, FirstStartProtectsThenLockAndUnlockPassTheGate) {
  // The gate is made before the session starts, otherwise the opening screen could be gone
  // already.
  makeGate();
  EXPECT_EQ(gate->screen()->objectName(), "database_opening_screen");
  app->session.start();
  ASSERT_TRUE(showing("protect_screen"));

  type(gate->screen(), "passphrase", kPassphrase);
  type(gate->screen(), "confirm_passphrase", kPassphrase);
  click(gate->screen(), "unlock_submit");
  ASSERT_TRUE(showing("application"));
  EXPECT_EQ(applicationsBuilt, 1);

  // Locking discards the application with everything in it.
  awaitTask(app->session.lock());
  ASSERT_TRUE(showing("unlock_screen"));
  ASSERT_TRUE(waitUntil([&] { return application.isNull(); }));

  QWidget* unlock = gate->screen();
  type(unlock, "passphrase", "the wrong one");
  click(unlock, "unlock_submit");
  ASSERT_TRUE(waitUntil([&] { return shownError(unlock) == "Wrong passphrase. Try again."; }));
  // It must be the same widget, not a new one of the same kind, or the typed text would be lost.
  EXPECT_EQ(gate->screen(), unlock);
  EXPECT_EQ(child<QLineEdit>(unlock, "passphrase")->text(), "the wrong one");

  // Emptied so that the comparison below covers this unlock alone. An opening screen shown in
  // between would appear as an extra entry.
  shown.clear();
  type(unlock, "passphrase", kPassphrase);
  click(unlock, "unlock_submit");
  ASSERT_TRUE(showing("application"));
  // Straight from the unlock screen to the application.
  EXPECT_EQ(shown, QStringList{"application"});
  EXPECT_EQ(applicationsBuilt, 2);
}

TEST_F(DatabaseGateTest, EachOtherStateHasItsScreen) {
  QDir().mkpath(dataDir());
  DataFiles files(dataDir());
  // A keyed database with no key header beside it, which is what leads to the credentials screen.
  sql::Connection::open(files.database(), QByteArray(32, '\x01'))->execute(QStringLiteral("CREATE TABLE t (x)"));
  // The session settles before the gate is made, so the gate must pick the right screen from the
  // current state, with no change to react to.
  app->startAndSettle();
  makeGate();
  EXPECT_EQ(gate->screen()->objectName(), "credentials_missing_screen");

  // A key header beside a plaintext database cannot be opened.
  QFile::remove(files.database());
  writePlaintextDatabase(files.database(), QStringLiteral("x"));
  CryptoHeader header;
  header.salt = QByteArray(16, '\0');
  header.verifyNonce = QByteArray(12, '\0');
  header.verifyCipher = QByteArray(16, '\0');
  writeCryptoHeader(files.header(), header);
  // The gate stays the same here and has to follow the session into its new state.
  awaitTask(app->session.reopen());
  ASSERT_TRUE(showing("database_error_screen"));
  EXPECT_EQ(child<QLabel>(gate->screen(), "error_data_directory")->text(), dataDir());
  EXPECT_TRUE(child<QLabel>(gate->screen(), "error_message")->text().startsWith("The database in this directory is not encrypted"));
  EXPECT_EQ(applicationsBuilt, 0);
}

} // namespace
} // namespace corvane
