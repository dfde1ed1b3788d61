#pragma once

#include "app/log/app_error.h"

#include <QString>

namespace corvane {

// The linked SQLite is not the cipher build, so nothing may be stored with it.
class SqlCipherUnavailableException : public AppError {
 public:
  explicit SqlCipherUnavailableException(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
};

// The encrypted SQLite library the database is opened with.
class SqlCipherLibrary {
 public:
  // The cipher's version ("4.6.1 community" and the like), asked of a scratch in-memory database.
  // Throws SqlCipherUnavailableException when the linked library has no cipher.
  static QString cipherVersion();
  static QString sqliteVersion();
};

} // namespace corvane
