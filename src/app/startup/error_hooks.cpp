#include "app/startup/error_hooks.h"

#include "app/log/error_kind.h"
#include "app/log/log.h"
#include "app/log/stack_trace.h"

#include <atomic>
#include <cstdio>

namespace corvane {

namespace {
std::atomic_bool hooksInstalled{false};
}

void installErrorHooks() { hooksInstalled = true; }

void reportFrameworkError(const std::exception_ptr& error, const QString& whileDoing) {
  const auto description = describeError(error);
  if (hooksInstalled) {
    // Errors that are not ours carry no stack of their own; the handler's stack still shows
    // which event was being delivered.
    const QString trace = description.stackTrace.isEmpty() ? captureStackTrace(1) : description.stackTrace;
    LogFields fields;
    if (!whileDoing.isEmpty()) fields.append(TextLogField(QStringLiteral("while"), whileDoing));
    Log::error(QStringLiteral("[ui] framework error reported"), fields, error, trace);
  }
  // The console report names only the kind: the message may hold user content.
  std::fprintf(stderr, "corvane: framework error: %s\n", qUtf8Printable(description.kind));
}

} // namespace corvane
