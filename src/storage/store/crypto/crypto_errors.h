#pragma once

#include "app/log/app_error.h"

namespace corvane {

// A sealed blob whose tag does not verify: the key is wrong or the bytes were altered.
class AuthenticationError : public AppError {
 public:
  explicit AuthenticationError(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("AuthenticationError"); }
};

} // namespace corvane
