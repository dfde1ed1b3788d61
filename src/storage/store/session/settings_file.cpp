#include "storage/store/session/settings_file.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "storage/store/session/data_files.h"
#include "storage/store/session/session_key_slot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <atomic>

namespace corvane {

namespace {

LogFields errorField() { return {ErrorLogField(QStringLiteral("err"), std::current_exception())}; }

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileSystemException(ErrorKind::FileSystem, QStringLiteral("settings file could not be opened"));
  return file.readAll();
}

// Every write of this process gets its own temporary name, so overlapping writes (from two
// windows of the queue's life, or a crash leftover) never share a file.
QString temporaryNameFor(const QString& target) {
  static std::atomic<quint64> sequence{0};
  return target + QLatin1Char('.') + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.') +
         QString::number(++sequence) + QStringLiteral(".tmp");
}

// A name for the unreadable copy of `path` that no earlier copy holds: its time, and a count
// after it when two are set aside within one millisecond.
QString freeUnreadableName(const QString& path) {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  QString name = DataFiles::unreadableCopy(path, stamp);
  for (int count = 2; fileExists(name); ++count)
    name = DataFiles::unreadableCopy(path, stamp + QLatin1Char('-') + QString::number(count));
  return name;
}

bool parsesAsSettings(const QString& path) {
  try {
    parseSettingsObject(readWholeFile(path));
    return true;
  } catch (...) {
    return false;
  }
}

// Ends a job's turn however the job ends, so the next waiting job runs.
struct TurnRelease {
  quint64& serving;
  CoroutineWaiters& waiting;
  ~TurnRelease() {
    ++serving;
    waiting.wakeAll();
  }
};

} // namespace

SettingsFile::SettingsFile(const SessionKeySlot& slot, std::function<QString()> dataDirectory, RenameFunction rename)
    : slot_(slot), codec_(slot), dataDirectory_(std::move(dataDirectory)), rename_(std::move(rename)) {}

SettingsFile::Reading SettingsFile::read() const {
  const DataFiles files(dataDirectory_());
  if (fileExists(files.settings())) {
    try {
      return {Stored::sealed, codec_.decrypt(readWholeFile(files.settings()))};
    } catch (const StateError&) {
      Log::warn(QStringLiteral("[settings] settings not read: the store is locked"), errorField());
      return {Stored::locked, SettingsMap::object()};
    } catch (...) {
      Log::error(QStringLiteral("[settings] encrypted settings unreadable"), {}, std::current_exception());
      return {Stored::unreadable, SettingsMap::object()};
    }
  }
  if (fileExists(files.legacySettings())) {
    try {
      return {Stored::legacy, parseSettingsObject(readWholeFile(files.legacySettings()))};
    } catch (...) {
      Log::error(QStringLiteral("[settings] legacy settings.json unreadable"), {}, std::current_exception());
      return {Stored::legacyUnreadable, SettingsMap::object()};
    }
  }
  return {};
}

SettingsMap SettingsFile::readSettings() const { return read().map; }

QCoro::Task<> SettingsFile::updateSettings(SettingsEdit edit) {
  QCoro::Task<> job = enqueue(std::move(edit), Current::reread);
  co_await job;
}

QCoro::Task<> SettingsFile::resealSettings(SettingsMap map) {
  QCoro::Task<> job = enqueue([map = std::move(map)](SettingsMap& stored) { stored = map; }, Current::ignore);
  co_await job;
}

QCoro::Task<> SettingsFile::enqueue(SettingsEdit edit, Current current) {
  const quint64 ticket = nextTicket_++;
  while (servingTicket_ != ticket) co_await turnEnded_.wait();
  TurnRelease release{servingTicket_, turnEnded_};
  QCoro::Task<> write = runWrite(std::move(edit), current);
  co_await write;
}

QCoro::Task<> SettingsFile::writeSettings(SettingsMap map) {
  QCoro::Task<> update = updateSettings([map = std::move(map)](SettingsMap& stored) { stored = map; });
  co_await update;
}

QCoro::Task<> SettingsFile::runWrite(SettingsEdit edit, Current current) {
  if (!slot_.isUnlocked()) {
    Log::warn(QStringLiteral("[settings] refused a write with no master key in the session"));
    throw SettingsLockedException();
  }
  const DataFiles files(dataDirectory_());
  Reading stored = current == Current::reread ? read() : Reading{};
  if (stored.stored == Stored::unreadable) keepUnreadableAside(files.settings());
  edit(stored.map);
  const QString temporary = temporaryNameFor(files.settings());
  std::exception_ptr failure;
  try {
    writeNewFile(temporary, codec_.encrypt(stored.map));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    try {
      QCoro::Task<> replace = replaceFileAtomically(temporary, files.settings(), rename_);
      co_await replace;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    QFile::remove(temporary);
    std::rethrow_exception(failure);
  }
  removeLegacyFile();
}

void SettingsFile::keepUnreadableAside(const QString& path) const {
  // Renamed, not copied: the unreadable bytes stay exactly as they were for a later recovery.
  const QString aside = freeUnreadableName(path);
  renameOver(path, aside);
  Log::warn(QStringLiteral("[settings] unreadable settings file kept aside before the next write"));
}

void SettingsFile::removeLegacyFile() const {
  const QString legacy = DataFiles(dataDirectory_()).legacySettings();
  try {
    if (!fileExists(legacy)) return;
    // A plaintext file that does not parse may still hold what a user wants back: kept, not lost.
    if (parsesAsSettings(legacy))
      removeIfExists(legacy);
    else
      keepUnreadableAside(legacy);
  } catch (...) {
    Log::warn(QStringLiteral("[settings] stale plaintext settings.json not removed"), errorField());
  }
}

} // namespace corvane
