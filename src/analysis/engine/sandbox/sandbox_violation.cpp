/*
 * Carries a refused file access as an error: the message goes to AppError, while the reason and
 * the hint stay in this class, and the text form is put together from the type name, the reason's
 * name and the message.
 */
#include "analysis/engine/sandbox/sandbox_violation.h"

namespace corvane {

QString enumName(SandboxRefusal refusal) {
  switch (refusal) {
    case SandboxRefusal::outsideRoot: return QStringLiteral("outsideRoot");
    case SandboxRefusal::deniedPath: return QStringLiteral("deniedPath");
    case SandboxRefusal::secret: return QStringLiteral("secret");
    case SandboxRefusal::binary: return QStringLiteral("binary");
    case SandboxRefusal::tooLarge: return QStringLiteral("tooLarge");
    case SandboxRefusal::budgetExhausted: return QStringLiteral("budgetExhausted");
    case SandboxRefusal::missing: return QStringLiteral("missing");
    case SandboxRefusal::wrongKind: return QStringLiteral("wrongKind");
  }
  return {};
}

SandboxViolation::SandboxViolation(SandboxRefusal refusal, QString message, std::optional<QString> hint)
    : AppError(ErrorKind::Other, std::move(message)), refusal_(refusal), hint_(std::move(hint)) {}

// A missing refusal with the message "no such file" reads "SandboxViolation(missing): no such
// file".
QString SandboxViolation::text() const { return typeName() + u'(' + enumName(refusal_) + QStringLiteral("): ") + message(); }

} // namespace corvane
