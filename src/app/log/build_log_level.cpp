/*
 * Gives kBuildLogLevel its value from CORVANE_LOG_LEVEL, which the build may define.
 */
#include "app/log/log.h"

#ifndef CORVANE_LOG_LEVEL
#define CORVANE_LOG_LEVEL ""
#endif

namespace corvane {
const char kBuildLogLevel[] = CORVANE_LOG_LEVEL;
}
