/*
 * Logs a failure with its place, kind and, if known, status, then throws it as a CorpusException,
 * so callers do not log it again.
 */
#include "articles/corpus/corpus_failure_report.h"

#include "app/log/log.h"

namespace corvane {

void raiseCorpusFailure(CorpusFailure failure, const QString& at, std::optional<int> status) {
  LogFields fields{IdLogField("at", at), EnumLogField("kind", failure)};
  if (status) fields << CountLogField("status", *status);
  Log::warn(QStringLiteral("[corpus] failed"), fields);
  throw CorpusException(failure, status, at);
}

} // namespace corvane
