#pragma once

#include "support/await_task.h"
#include "support/memory_secure_storage.h"
#include "support/scripted_file_picker.h"
#include "support/screen_helpers.h"
#include "support/store_app.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

inline const QString kPassphrase = QStringLiteral("correct horse battery");

// A real session over a temporary data directory; `restart` builds it again over the same files.
class ScreenFixture : public ::testing::Test {
 protected:
  QTemporaryDir root;
  MemorySecureStorage storage;
  ScriptedFilePicker picker;
  std::unique_ptr<StoreApp> app;

  QString dataDir() const { return root.path() + QStringLiteral("/data"); }
  DataFiles files() const { return DataFiles(dataDir()); }
  DatabaseSession& session() { return app->session; }
  EncryptionPhase status() { return app->session.state().status; }

  EncryptionPhase restart() {
    app.reset();
    app = std::make_unique<StoreApp>(root.path(), storage);
    return app->startAndSettle();
  }
  // A protected directory, restarted so that it waits for its passphrase.
  void protectedAndLocked(std::optional<QByteArray> keyFile = std::nullopt) {
    restart();
    awaitTask(app->session.protectWithPassphrase(kPassphrase, std::move(keyFile), false));
    restart();
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = root.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
};

} // namespace corvane::test
