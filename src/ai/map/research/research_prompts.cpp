/*
 * Assembles the research prompts from the node's context, the shared instruction texts and the
 * question. The run with tools and the run without them share one user prompt, which differs only
 * in the papers block.
 */
#include "ai/map/research/research_prompts.h"

#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/tool_preamble.h"
#include "ai/map/research/research_texts.h"

namespace corvane {

QString researchNodeContext(const MapNode& node, const QList<MapNode>& sheetNodes) {
  return buildNodeContext(sheetNodes, node, QStringLiteral("Node context (root -> selected)"));
}

ResearchPrompts buildResearchToolPrompt(const QList<MapNode>& sheetNodes, const MapNode& node, const QString& question) {
  // No papers block goes in here; the tool rule joins the note instructions in the system prompt
  // instead.
  return {withToolPreamble({researchNoteInstructions() + QStringLiteral("\n\n") + researchToolRule()}),
          researchUserPrompt(node, sheetNodes, std::nullopt, question)};
}

QString researchUserPrompt(const MapNode& node, const QList<MapNode>& sheetNodes, const std::optional<QString>& papersBlock,
                           const QString& question) {
  QString prompt = researchNodeContext(node, sheetNodes);
  if (papersBlock) prompt += QStringLiteral("\n\n") + *papersBlock;
  return prompt + QStringLiteral("\n\nQuestion: ") + question;
}

} // namespace corvane
