/*
 * Breaks off protecting and passphrase changes at each listed step and checks that the next start
 * loses nothing. One test throws from the step callback inside this process; the other has a
 * helper process end at the step. Both prepare the directory first and finish in
 * expectMapsSurvive, which starts a fresh application on what is left.
 */
#include "storage/store/session/data_files.h"
#include "support/await_task.h"
#include "support/interrupted_operation.h"
#include "support/file_secure_storage.h"
#include "support/store_app.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::Operation;

struct StepCase {
  Operation operation;
  FileStep step;
};

// The prefix keeps the names apart, as steps such as exportCopy occur in both operations and test
// names must be unique.
std::string caseName(const ::testing::TestParamInfo<StepCase>& info) {
  return (info.param.operation == Operation::protect ? "protect_" : "change_") + enumName(info.param.step).toStdString();
}

// Six steps for protecting and ten for the change make 16 cases, and each runs in both tests, so
// 32 runs in all.
const std::vector<StepCase> kCases = [] {
  std::vector<StepCase> cases;
  for (FileStep step : {FileStep::exportCopy, FileStep::verifyCopy, FileStep::commitHeader, FileStep::keepPlaintextBackup,
                        FileStep::removeJournal, FileStep::installCopy})
    cases.push_back({Operation::protect, step});
  for (FileStep step : {FileStep::exportCopy, FileStep::verifyCopy, FileStep::backUpHeaderAndSettings,
                        FileStep::keepRollback, FileStep::removeJournal, FileStep::installCopy, FileStep::commitHeader,
                        FileStep::resealSettings, FileStep::reopenDatabase, FileStep::cleanUp})
    cases.push_back({Operation::changePassphrase, step});
  return cases;
}();

class InterruptedOperationTest : public ::testing::TestWithParam<StepCase> {
 protected:
  QTemporaryDir root;

  // The next start must open the maps with the old or the new credentials, and the settings
  // must open with whichever key opened the database. A change that did not complete keeps the
  // remembered key, which opens that start without a passphrase.
  void expectMapsSurvive() {
    // Kept in a file under root, so a key remembered by the helper process can be read here.
    test::FileSecureStorage storage(test::keyStorePath(root.path()));
    test::StoreApp app(root.path(), storage);
    const EncryptionPhase phase = app.startAndSettle();
    const DataFiles files = app.files();
    // Protection that stopped early may leave the plaintext database as it was, which is a good
    // outcome too; a passphrase change must never end up here.
    if (phase == EncryptionPhase::needsSetup) {
      ASSERT_EQ(GetParam().operation, Operation::protect);
      EXPECT_EQ(test::readPlaintextKeepsake(files.database()), test::kKeepsake);
      return;
    }
    if (GetParam().operation == Operation::changePassphrase) {
      ASSERT_EQ(phase, EncryptionPhase::unlocked) << enumName(phase).toStdString();
      EXPECT_EQ(test::readKeepsake(files.database(), app.keys.require({}).bytes()), test::kKeepsake);
      EXPECT_EQ(app.settings.readSettings()["theme_mode"], "dark");
      return;
    }
    ASSERT_EQ(phase, EncryptionPhase::needsUnlock) << enumName(phase).toStdString();
    // Tried with the first passphrase, then the second; either will do as long as the row can be
    // read afterwards.
    UnlockStatus status = test::awaitTask(app.session.unlockWithPassphrase(test::kOldPassphrase, std::nullopt, false));
    if (status == UnlockStatus::wrongCredentials)
      status = test::awaitTask(app.session.unlockWithPassphrase(test::kNewPassphrase, std::nullopt, false));
    ASSERT_EQ(status, UnlockStatus::success);
    EXPECT_EQ(test::readKeepsake(files.database(), app.keys.require({}).bytes()), test::kKeepsake);
  }
};

TEST_P(InterruptedOperationTest, AFailureAtTheStepLosesNothing) {
  test::prepareFor(root.path(), GetParam().operation);
  bool reached = false;
  const FileStep target = GetParam().step;
  try {
    test::runOperation(root.path(), GetParam().operation, [&](FileStep step) {
      if (step != target) return;
      reached = true;
      throw std::runtime_error("injected failure");
    });
  } catch (const std::runtime_error&) {
  }
  // A step that never ran would let the test pass without any interruption.
  EXPECT_TRUE(reached);
  expectMapsSurvive();
}

TEST_P(InterruptedOperationTest, AProcessKilledAtTheStepRecoversAtTheNextStart) {
  test::prepareFor(root.path(), GetParam().operation);
  QProcess helper;
  helper.start(QStringLiteral(CORVANE_STEP_CRASH_HELPER),
               {root.path(), GetParam().operation == Operation::protect ? QStringLiteral("protect") : QStringLiteral("change"),
                enumName(GetParam().step)});
  ASSERT_TRUE(helper.waitForFinished(60000));
  // Another exit code would mean the helper ended in some other way, so recovery is not judged
  // then and its error output is shown.
  ASSERT_EQ(helper.exitCode(), 70) << helper.readAllStandardError().toStdString();
  expectMapsSurvive();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedOperationTest, ::testing::ValuesIn(kCases), caseName);

} // namespace
} // namespace corvane
