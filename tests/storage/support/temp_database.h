#pragma once

#include "storage/sql/connection.h"

#include <QTemporaryDir>

#include <memory>

namespace corvane::test {

// An encrypted database file in a fresh temporary folder, keyed with a fixed test key.
class TempDatabase {
 public:
  TempDatabase();

  QString path() const { return dir_.filePath(QStringLiteral("corvane.db")); }
  static QByteArray key();
  // The key as the command-line tool takes it: x'<64 hex digits>'.
  static QString keyLiteral();

  // Opens (again) with the test key.
  std::unique_ptr<sql::Connection> open() const;

 private:
  QTemporaryDir dir_;
};

} // namespace corvane::test
