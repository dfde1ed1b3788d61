#pragma once

#include "app/log/app_error.h"

#include <QString>

#include <optional>

namespace corvane {

// Why the local article data could not be read, in the order the store checks.
enum class CorpusFailure { notUsedYet, disabled, offline, tooNew, format, http, integrity, cancelled };
QString enumName(CorpusFailure failure);

// The article data could not be read: its kind and, for `http`, the status code. Its text form is
// "CorpusException(http 404)": the kind and the detail, nothing the server said.
class CorpusException : public AppError {
 public:
  explicit CorpusException(CorpusFailure failure, std::optional<int> status = std::nullopt, QString at = {});
  CorpusFailure failure() const { return failure_; }
  // Where it was raised ("gate", "name", "fetch", "decode", ...); not part of the text form.
  const QString& at() const { return at_; }
  std::optional<int> status() const { return status_; }
  QString typeName() const override { return QStringLiteral("CorpusException"); }
  QString detail() const override;
  QString text() const override;

 private:
  CorpusFailure failure_;
  std::optional<int> status_;
  QString at_;
};

} // namespace corvane
