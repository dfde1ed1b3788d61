#pragma once

#include "app/log/app_error.h"

#include <QString>

#include <optional>

namespace corvane {

// Why the project sandbox refused a file access, in declared order.
enum class SandboxRefusal { outsideRoot, deniedPath, secret, binary, tooLarge, budgetExhausted, missing, wrongKind };
QString enumName(SandboxRefusal refusal);

// A refused file access of a code tool. The model is told the message and the hint; the text form
// is "SandboxViolation(<kind>): <message>", without the hint.
class SandboxViolation : public AppError {
 public:
  SandboxViolation(SandboxRefusal refusal, QString message, std::optional<QString> hint = std::nullopt);
  SandboxRefusal refusal() const { return refusal_; }
  const std::optional<QString>& hint() const { return hint_; }
  QString typeName() const override { return QStringLiteral("SandboxViolation"); }
  QString text() const override;

 private:
  SandboxRefusal refusal_;
  std::optional<QString> hint_;
};

} // namespace corvane
