#pragma once

#include "sharing/share_transfer.h"

namespace corvane {

// The transfer as a map of its own: every row under a fresh origin id (references, id lists and
// node links following, those pointing outside the transfer cleared), all authored by one new
// participant at counter 1, no deletions and no horizon. Planned, it is always a new map.
ShareTransfer asSeparateCopy(const ShareTransfer& transfer);

} // namespace corvane
