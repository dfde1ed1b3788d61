#pragma once

#include "storage/store/app_database.h"
#include "storage/store/session/database_instance.h"
#include "storage/store/session/master_key.h"
#include "storage/store/session/session_key_slot.h"

#include <QTemporaryDir>

namespace corvane::bench {

// An unlocked application database in a temporary folder with its map store: where every
// benchmark that writes through the store starts. A fixed key: nothing here is secret.
struct UnlockedDatabase {
  UnlockedDatabase() { keys.set(MasterKey(QByteArray(MasterKey::kBytes, '\x2A'))); }

  QTemporaryDir directory;
  SessionKeySlot keys;
  DatabaseInstance instance{keys, [this] { return directory.path(); }};
  AppDatabase store{instance};
};

} // namespace corvane::bench
