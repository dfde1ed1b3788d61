/*
 * Assembles the system text of a chat turn from blocks in a fixed order: the subject and its
 * context, the related papers, then the formula rule. Whether a node is given decides between the
 * node and the map wording. withResearchToolRule wraps such a prompt for a turn that uses the
 * article tools.
 */
#include "ai/map/chat/chat_prompts.h"

#include "ai/map/prompts/map_outline.h"
#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/papers_block.h"
#include "ai/map/prompts/tool_preamble.h"

namespace corvane {

QString buildChatSystemPrompt(const AiSettings& settings, const MapDocument& map, const std::optional<MapNode>& node,
                              const QList<MapNode>& nodes, const std::optional<QString>& papers) {
  QString prompt;
  if (!node) {
    prompt += QStringLiteral("You are an expert assistant focused on the mind map \"") + map.title +
              QStringLiteral("\". Your goal is to help the user understand, research, and expand the knowledge in this mind map.");
    // Only a map chat consults useMapContext; the node branch adds its context whatever the
    // setting says.
    if (settings.useMapContext) prompt += QStringLiteral("\n\n") + buildMapOutline(map) + u'\n';
    prompt += u'\n';
  } else {
    prompt += QStringLiteral("You are an expert assistant focused on the node \"") + node->text +
              QStringLiteral("\" within the mind map \"") + map.title +
              QStringLiteral("\". Your goal is to help the user understand, research, and expand the knowledge related to this "
                             "specific node.\n\n") +
              buildNodeContext(nodes, *node) + u'\n';
  }
  prompt += u'\n';
  writePapersBlock(prompt, papers);
  prompt += QStringLiteral("Write every formula, equation and mathematical symbol as LaTeX: inline between $ and $, a displayed "
                           "equation on its own line between $$ and $$. Never write mathematics as ASCII and never put a formula "
                           "in backticks (no m_i, sqrt(x), x^2, <=).");
  return prompt;
}

// The tool preamble goes before the prompt and the search rule after it, so the formula rule ends
// up between them and not last.
QString withResearchToolRule(const QString& prompt) {
  return withToolPreamble({prompt}) +
         QStringLiteral("\n\nWhen the user asks about research, papers or recent work, call arxiv_search_papers before you "
                        "answer, and cite each paper you use by its arXiv id; never cite a paper from memory.");
}

} // namespace corvane
