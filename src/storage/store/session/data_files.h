#pragma once

#include <QString>

namespace corvane {

// The files of one data directory. Every path of the encrypted store is made here, so no name
// is spelled twice.
class DataFiles {
 public:
  explicit DataFiles(QString directory) : directory_(std::move(directory)) {}

  const QString& directory() const { return directory_; }
  QString database() const { return path("corvane.db"); }
  QString databaseWal() const { return database() + QStringLiteral("-wal"); }
  QString databaseShm() const { return database() + QStringLiteral("-shm"); }
  // The encrypted copy while a plaintext database is being protected.
  QString encryptingCopy() const { return database() + QStringLiteral(".enc.tmp"); }
  // The plaintext original kept after protection until the user deletes it.
  QString plaintextBackup() const { return database() + QStringLiteral(".plain.bak"); }
  // The copy under the new key while the passphrase changes.
  QString rekeyCopy() const { return database() + QStringLiteral(".rekey.tmp"); }
  // The old database, header and settings kept until a passphrase change has committed.
  QString databaseRollback() const { return database() + QStringLiteral(".rot.bak"); }
  QString headerRollback() const { return header() + QStringLiteral(".rot.bak"); }
  QString settingsRollback() const { return settings() + QStringLiteral(".rot.bak"); }
  QString header() const { return path("crypto_header.json"); }
  QString settings() const { return path("settings.enc"); }
  // Where an unreadable copy of `file` (the settings file or its legacy one) is kept aside when
  // it was found at `stamp`, a text of digits that orders copies by time; every copy has its own.
  static QString unreadableCopy(const QString& file, const QString& stamp) {
    return file + QStringLiteral(".unreadable-") + stamp;
  }
  QString legacySettings() const { return path("settings.json"); }

 private:
  QString path(const char* name) const { return directory_ + QLatin1Char('/') + QLatin1String(name); }

  QString directory_;
};

} // namespace corvane
