#pragma once

#include <QString>

#include <memory>
#include <variant>

namespace corvane {

class AnalysisRunEngine;

// An action that did not go. The screens show the message unchanged; an empty message means
// there is nothing to show (the user stopped the action).
struct ActionRefused {
  QString message;
};

// An action that set a run going: the engine now held as the current analysis, and the title the
// screens show for it (the map's title, or the project's name when the map cannot be read).
struct StartedAnalysis {
  std::shared_ptr<AnalysisRunEngine> engine;
  QString title;
};

// What every analysis action returns; refusals are values, never exceptions.
using ActionOutcome = std::variant<ActionRefused, StartedAnalysis>;

inline const ActionRefused* refusalOf(const ActionOutcome& outcome) { return std::get_if<ActionRefused>(&outcome); }

} // namespace corvane
