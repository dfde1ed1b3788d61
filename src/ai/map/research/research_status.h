#pragma once

#include "ai/map/research/research_session.h"

#include <QString>

namespace corvane {

// What the panel says while the model writes.
QString researchGeneratingText();

// The research panel's status line: while busy the tool's activity or "Generating reply from
// LLM…"; then a saved note, the existing note, a reply awaiting review, an AI note, or an error,
// in that order.
QString researchStatusText(const ResearchState& state);

// The model the panel names beside its status: none while an error shows; for the existing note
// the model of its newest note row (`existingNoteModel`); for a new reply the run's model once
// it runs or has text.
QString researchModelChip(const ResearchState& state, const QString& existingNoteModel);

} // namespace corvane
