/*
 * Turns a ResearchState into the panel's status line and its model chip by testing the flags in a
 * fixed order, so the first one that holds decides.
 */
#include "ai/map/research/research_status.h"

namespace corvane {

QString researchGeneratingText() { return QStringLiteral("Generating reply from LLM…"); }

QString researchStatusText(const ResearchState& state) {
  if (state.busy) return state.toolStatus.value_or(researchGeneratingText());
  if (state.saved) return QStringLiteral("Saved as note");
  if (state.showingExisting) return QStringLiteral("Existing note");
  if (state.review) return QStringLiteral("Reply ready — review or replace the existing note.");
  if (!state.error) return QStringLiteral("AI note");
  return QStringLiteral("AI error");
}

QString researchModelChip(const ResearchState& state, const QString& existingNoteModel) {
  // An error comes first here, even before busy, while the status line above tests busy first.
  if (state.error) return QString();
  if (state.showingExisting) return existingNoteModel;
  if (state.busy || !state.reply.isEmpty()) return state.modelName;
  return QString();
}

} // namespace corvane
