/*
 * Names AI jobs for the user and decides which of them may use the model together. The notices
 * build on both: conflictsWith decides whether there is one, and label starts its sentence.
 */
#include "ai/providers/jobs/ai_job.h"

namespace corvane {

namespace {

// Curly quotes set a subject apart from the sentence around it.
QString quoted(const QString& subject) {
  return QString(QChar(0x201C)) + subject + QChar(0x201D);
}

} // namespace

QString enumName(AiActivityKind kind) {
  switch (kind) {
    case AiActivityKind::none: return QStringLiteral("AiActivityKind.none");
    case AiActivityKind::analysis: return QStringLiteral("AiActivityKind.analysis");
    case AiActivityKind::chat: return QStringLiteral("AiActivityKind.chat");
    case AiActivityKind::nodeExtend: return QStringLiteral("AiActivityKind.nodeExtend");
    case AiActivityKind::mapExtend: return QStringLiteral("AiActivityKind.mapExtend");
    case AiActivityKind::research: return QStringLiteral("AiActivityKind.research");
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn when a
  // new kind is not handled.
  return {};
}

QString AiJob::label() const {
  switch (kind) {
    case AiActivityKind::none: return {};
    case AiActivityKind::analysis:
      return subject.isEmpty() ? QStringLiteral("An analysis") : QStringLiteral("Analysis of ") + subject;
    case AiActivityKind::chat: return QStringLiteral("A chat reply");
    case AiActivityKind::nodeExtend:
      return subject.isEmpty() ? QStringLiteral("An AI extend") : QStringLiteral("An AI extend of ") + quoted(subject);
    case AiActivityKind::mapExtend: return QStringLiteral("An AI extend of the map");
    case AiActivityKind::research:
      return subject.isEmpty() ? QStringLiteral("AI research") : QStringLiteral("AI research on ") + quoted(subject);
  }
  return {};
}

// Two jobs that are not analyses may run together, such as a chat during research, while a second
// analysis is refused like any other job. The idle job blocks nothing.
bool AiJob::conflictsWith(AiActivityKind wanted) const {
  return kind != AiActivityKind::none && (kind == AiActivityKind::analysis || wanted == AiActivityKind::analysis);
}

std::optional<AiJobBlocker> modelBusyNotice(const AiJob& job, AiActivityKind wanted, const QString& action) {
  if (!job.conflictsWith(wanted)) return std::nullopt;
  // Only an analysis passes on its stop action, which may still be empty. A subject of Plans gives
  // "Analysis of Plans is using the model. Stop it to chat."
  if (job.kind == AiActivityKind::analysis)
    return AiJobBlocker{job.label() + QStringLiteral(" is using the model. Stop it to ") + action + u'.', job.stopAction};
  return AiJobBlocker{job.label() + QStringLiteral(" is using the model. Wait for it to finish to ") + action + u'.', {}};
}

std::optional<AiJobBlocker> chatBusyNotice(const AiJob& job) {
  return modelBusyNotice(job, AiActivityKind::chat, QStringLiteral("chat"));
}

} // namespace corvane
