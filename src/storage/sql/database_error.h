#pragma once

#include "app/log/app_error.h"

namespace corvane::sql {

// A failure reported by the database engine. The message is the engine's own text (which never
// holds bound values, so never the key); the detail carries the primary and extended result codes.
class DatabaseError : public AppError {
 public:
  DatabaseError(QString message, int extendedCode)
      : AppError(ErrorKind::Other, std::move(message)), extendedCode_(extendedCode) {}

  int primaryCode() const { return extendedCode_ & 0xFF; }
  int extendedCode() const { return extendedCode_; }
  QString typeName() const override { return QStringLiteral("DatabaseError"); }
  QString detail() const override {
    return QStringLiteral("code=%1 extended=%2").arg(primaryCode()).arg(extendedCode_);
  }

 private:
  int extendedCode_;
};

} // namespace corvane::sql
