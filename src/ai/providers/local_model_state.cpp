/*
 * Turns a local runtime fault into the spelling of its enumerator, with an empty string for a
 * value that matches none of them.
 */
#include "ai/providers/local_model_state.h"

namespace corvane {

QString enumName(LocalRuntimeFault fault) {
  switch (fault) {
    case LocalRuntimeFault::none: return QStringLiteral("none");
    case LocalRuntimeFault::notInstalled: return QStringLiteral("notInstalled");
    case LocalRuntimeFault::notRunning: return QStringLiteral("notRunning");
    case LocalRuntimeFault::modelNotDownloaded: return QStringLiteral("modelNotDownloaded");
  }
  return {};
}

} // namespace corvane
