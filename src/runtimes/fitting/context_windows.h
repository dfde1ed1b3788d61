#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace corvane::runtimes {

// Windows grow in steps of this many tokens.
inline constexpr qint64 kWindowStep = 4096;

// The need rounded up to a whole step, at least one step.
qint64 targetWindow(qint64 need);
// The window a learned bound lets a need have: the target when no bound is known; none when the
// bound (taken as at least one step) is below the need; else the smaller of bound and target.
std::optional<qint64> admittedWindow(std::optional<qint64> bound, qint64 need);
// The smaller of two optional bounds; either alone when only one is known.
std::optional<qint64> smallerBound(std::optional<qint64> a, std::optional<qint64> b);
// The debug line of a fit that keeps the window the model is loaded with.
void logReusedWindow(qint64 loaded, qint64 need, std::optional<qint64> bound, const QString& model);

} // namespace corvane::runtimes
