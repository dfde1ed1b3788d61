/*
 * Holds the fixed refusal sentences for reverting a run and for undoing a revert, as inline
 * constants that the including sources share.
 */
#pragma once

#include <QString>

namespace corvane::revert_text {

inline const QString notLatest = QStringLiteral("This is no longer the latest analysis of the map.");
inline const QString stopFirst = QStringLiteral("Stop the analysis first.");
inline const QString alreadyReverted = QStringLiteral("This analysis was already reverted.");
inline const QString analysedAgain = QStringLiteral("This revert can no longer be undone: the sheet was analysed again since.");

} // namespace corvane::revert_text
