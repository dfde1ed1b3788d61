#include "support/interrupted_operation.h"

#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/store_app.h"

#include <QDir>

namespace corvane::test {

void prepareFor(const QString& root, Operation operation) {
  QDir().mkpath(root + QStringLiteral("/data"));
  writePlaintextDatabase(root + QStringLiteral("/data/corvane.db"), kKeepsake);
  if (operation == Operation::protect) return;
  MemorySecureStorage storage;
  StoreApp app(root, storage);
  app.startAndSettle();
  awaitTask(app.session.protectWithPassphrase(kOldPassphrase, std::nullopt, false));
  awaitTask(app.settings.updateSettings([](SettingsMap& map) { map["theme_mode"] = "dark"; }));
  app.session.deletePlaintextBackup();
}

void runOperation(const QString& root, Operation operation, const FileStepHook& hook) {
  MemorySecureStorage storage;
  StoreApp app(root, storage);
  app.startAndSettle();
  app.session.setFileStepHook(hook);
  if (operation == Operation::protect) {
    awaitTask(app.session.protectWithPassphrase(kOldPassphrase, std::nullopt, false));
    return;
  }
  awaitTask(app.session.unlockWithPassphrase(kOldPassphrase, std::nullopt, false));
  awaitTask(app.session.changePassphrase(kNewPassphrase, std::nullopt));
}

} // namespace corvane::test
