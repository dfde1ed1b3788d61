#pragma once

#include "sharing/share_transfer.h"

namespace corvane {

inline constexpr qsizetype kShareMaxNodes = 50'000;
inline constexpr qsizetype kShareMaxEdges = 50'000;
inline constexpr qsizetype kShareMaxBoundaries = 10'000;
inline constexpr qsizetype kShareMaxNamedStyles = 5'000;
inline constexpr qsizetype kShareMaxSheets = 5'000;
inline constexpr qsizetype kShareMaxTombstones = 50'000;
inline constexpr qsizetype kShareMaxChatRows = 100'000;
inline constexpr qsizetype kShareMaxListEntries = 50'000;
inline constexpr qsizetype kShareMaxFieldLength = 1'048'576;  // UTF-16 code units

// Throws ShareTooLarge for the first limit the transfer breaks: row counts per table, tombstones,
// chat and contribution rows together, vector and scope entries, then the length of every text
// and key it holds. The receiver's bound on the work of repairing a transfer, and the sender's
// check that someone can open what it seals.
void checkTransferLimits(const ShareTransfer& transfer);

// The length of UTF-8 text in UTF-16 code units, without converting it.
qsizetype utf16Length(std::string_view utf8);

} // namespace corvane
