#pragma once

#include "app/log/app_error.h"
#include "storage/store/coroutine_waiters.h"
#include "storage/store/file_writes.h"
#include "storage/store/session/settings_codec.h"

#include <QCoroTask>

#include <functional>

namespace corvane {

class SessionKeySlot;

class SettingsLockedException : public AppError {
 public:
  SettingsLockedException()
      : AppError(ErrorKind::State, QStringLiteral("Settings written while locked: no master key in the session")) {}
  QString typeName() const override { return QStringLiteral("SettingsLockedException"); }
};

// Changes one writer makes to the settings map as it is at the moment of the write.
using SettingsEdit = std::function<void(SettingsMap&)>;

// "settings.enc" of the current data directory, with the legacy "settings.json" beside it.
//
// Every write is a job of one queue: it re-reads the file, applies its own edit and replaces the
// file, so two writers started together both keep their keys. A file that exists but cannot be
// opened reads as an empty map; before the first write replaces it, it is kept aside under its own
// name with the time it was found ("settings.enc.unreadable-20260131-120000-000") so no setting is
// lost without a trace. A legacy "settings.json" that does not parse is kept aside the same way
// instead of being removed after the write.
class SettingsFile {
 public:
  SettingsFile(const SessionKeySlot& slot, std::function<QString()> dataDirectory, RenameFunction rename = systemRename);

  // The stored map; never throws (locked or damaged files give an empty map, logged).
  SettingsMap readSettings() const;
  // Applies `edit` to the current map and stores the result. SettingsLockedException without a
  // live key; any other failure leaves the previous file in place and reaches the caller.
  QCoro::Task<> updateSettings(SettingsEdit edit);
  // Replaces the whole map (moving the legacy file into the sealed one).
  QCoro::Task<> writeSettings(SettingsMap map);
  // Seals `map` under the session key that has just replaced the one the file was sealed with;
  // the file is not read first, so it is not taken for an unreadable one.
  QCoro::Task<> resealSettings(SettingsMap map);

 private:
  enum class Stored { absent, sealed, legacy, locked, unreadable, legacyUnreadable };
  struct Reading {
    Stored stored = Stored::absent;
    SettingsMap map = SettingsMap::object();
  };
  // What is stored, with every failure logged and read as an empty map.
  Reading read() const;
  enum class Current { reread, ignore };
  QCoro::Task<> enqueue(SettingsEdit edit, Current current);
  QCoro::Task<> runWrite(SettingsEdit edit, Current current);
  void keepUnreadableAside(const QString& path) const;
  void removeLegacyFile() const;

  const SessionKeySlot& slot_;
  SecureSettingsCodec codec_;
  std::function<QString()> dataDirectory_;
  RenameFunction rename_;
  quint64 nextTicket_ = 0;
  quint64 servingTicket_ = 0;
  CoroutineWaiters turnEnded_;
};

} // namespace corvane
