/*
 * Sets up a data directory and runs one protect or passphrase change over it, with a hook that may
 * stop the work at a file step. Both functions build their own StoreApp over the same root, so
 * state passes between them only through files, including the key store.
 */
#include "support/interrupted_operation.h"

#include "support/await_task.h"
#include "support/file_secure_storage.h"
#include "support/store_app.h"

#include <QDir>

namespace corvane::test {

void prepareFor(const QString& root, Operation operation) {
  QDir().mkpath(root + QStringLiteral("/data"));
  writePlaintextDatabase(root + QStringLiteral("/data/corvane.db"), kKeepsake);
  if (operation == Operation::protect) return;
  FileSecureStorage storage(keyStorePath(root));
  StoreApp app(root, storage);
  app.startAndSettle();
  awaitTask(app.session.protectWithPassphrase(kOldPassphrase, std::nullopt, true));
  awaitTask(app.settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "dark"; }));
  // Drops the plaintext copy that protecting leaves behind, so the change starts from encrypted
  // data alone.
  app.session.deletePlaintextBackup();
}

QString keyStorePath(const QString& root) { return root + QStringLiteral("/key-store"); }

void runOperation(const QString& root, Operation operation, const FileStepHook& hook) {
  FileSecureStorage storage(keyStorePath(root));
  StoreApp app(root, storage);
  const EncryptionPhase phase = app.startAndSettle();
  // Set after the start has settled, so the hook sees the operation's steps and not those of
  // opening.
  app.session.setFileStepHook(hook);
  if (operation == Operation::protect) {
    awaitTask(app.session.protectWithPassphrase(kOldPassphrase, std::nullopt, false));
    return;
  }
  // The remembered key opens the store; the passphrase is what a user would type without it.
  if (phase != EncryptionPhase::unlocked) awaitTask(app.session.unlockWithPassphrase(kOldPassphrase, std::nullopt, false));
  awaitTask(app.session.changePassphrase(kNewPassphrase, std::nullopt));
}

} // namespace corvane::test
