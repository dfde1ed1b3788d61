#pragma once

#include "analysis/engine/requests/expansion_outcome.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane {

// The state of a run, stored by name. A run is stopped when it ended at a limit and cancelled
// when the user stopped it.
enum class AnalysisRunState { running, finished, cancelled, stopped, failed, reverted };
inline constexpr std::array kAnalysisRunStates{AnalysisRunState::running,   AnalysisRunState::finished,
                                               AnalysisRunState::cancelled, AnalysisRunState::stopped,
                                               AnalysisRunState::failed,    AnalysisRunState::reverted};

enum class AnalysisNodeStatus { pending, expanded, leaf, failed, incomplete, beyondDepth };
inline constexpr std::array kAnalysisNodeStatuses{AnalysisNodeStatus::pending, AnalysisNodeStatus::expanded,
                                                  AnalysisNodeStatus::leaf,    AnalysisNodeStatus::failed,
                                                  AnalysisNodeStatus::incomplete, AnalysisNodeStatus::beyondDepth};

// Which limit stopped a run.
enum class AnalysisStopReason { sizeLimit, requestLimit, readLimit, timeLimit };
inline constexpr std::array kAnalysisStopReasons{AnalysisStopReason::sizeLimit, AnalysisStopReason::requestLimit,
                                                 AnalysisStopReason::readLimit, AnalysisStopReason::timeLimit};

// How a run stands for the screens.
enum class AnalysisRunStanding { going, finished, stoppedByUser, stoppedAtLimit, interrupted, failed, reverted };

QString enumName(AnalysisRunState state);
QString enumName(AnalysisNodeStatus status);
QString enumName(AnalysisStopReason reason);
QString enumName(AnalysisRunStanding standing);
// "AnalysisRunState.running" and so on.
QString enumText(AnalysisRunState state);
QString enumText(AnalysisRunStanding standing);

// The first of `values` whose name is `text`, or none.
template <class E, size_t N>
std::optional<E> enumByNameOrNull(const std::array<E, N>& values, const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  for (const E value : values)
    if (enumName(value) == *text) return value;
  return std::nullopt;
}

} // namespace corvane
