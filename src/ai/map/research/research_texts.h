#pragma once

#include "model/map_node.h"

#include <QString>

namespace corvane {

// What a research note asks of the model: a short plain-text explanation with its formulas in
// LaTeX (the system prompt of the run without tools).
QString researchNoteInstructions();
// What the run with the arXiv tools adds: search first, read the abstracts, cite by arXiv id.
QString researchToolRule();
// The second request when the note cited none of the papers it was given.
QString researchCitationRetryRequest();
// The question a research panel opens with.
QString researchQuestionFor(const MapNode& node);

QString researchEmptyReplyMessage();
QString researchNodeGoneMessage();
QString researchStoppedMessage();

// The cancel reasons of a research run: a newer run, Stop, the panel closed.
inline constexpr QLatin1StringView kResearchRestart{"restart"};
inline constexpr QLatin1StringView kResearchStoppedByUser{"user"};
inline constexpr QLatin1StringView kResearchPanelClosed{"sheet_closed"};

} // namespace corvane
