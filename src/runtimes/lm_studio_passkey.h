#pragma once

#include "runtimes/lm_studio_socket.h"

namespace corvane {
class TrackedSettings;
}

namespace corvane::runtimes {

// The passkey stored under "ai_lmstudio_passkey", read afresh for each session; the built-in
// one when none is stored.
LmStudioPasskeySource lmStudioPasskeyFrom(TrackedSettings& settings);

} // namespace corvane::runtimes
