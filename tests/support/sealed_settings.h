#pragma once

#include "settings/tracked_settings.h"
#include "storage/store/session/master_key.h"
#include "storage/store/session/session_key_slot.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>

namespace corvane::test {

// A real sealed settings file in a temporary data directory, unlocked with a fixed key.
struct SealedSettings {
  SealedSettings() { keys.set(MasterKey(QByteArray(32, '\x05'))); }

  SettingsMap map() const { return file.readSettings(); }
  void store(SettingsMap stored) { awaitTask(file.writeSettings(std::move(stored))); }
  bool written() const { return QFile::exists(dir.filePath(QStringLiteral("settings.enc"))); }

  QTemporaryDir dir;
  SessionKeySlot keys;
  SettingsFile file{keys, [this] { return dir.path(); }};
  TrackedSettings tracked{file};
};

} // namespace corvane::test
