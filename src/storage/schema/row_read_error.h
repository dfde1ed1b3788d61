#pragma once

#include "app/log/app_error.h"

namespace corvane::schema {

// A result row that cannot become a record: a NOT NULL column is NULL or missing, or a stored
// value cannot be converted to its column's kind. No record is produced.
class RowReadError : public AppError {
 public:
  explicit RowReadError(QString message) : AppError(ErrorKind::Format, std::move(message)) {}
  QString typeName() const override { return QStringLiteral("RowReadError"); }
};

} // namespace corvane::schema
