#pragma once

#include "model/map_node.h"

#include <QList>
#include <QString>

namespace corvane {

// The node's connected context under the research heading.
QString researchNodeContext(const MapNode& node, const QList<MapNode>& sheetNodes);

struct ResearchPrompts {
  QString system;
  QString user;
};

// The prompts of the run with the arXiv tools: the tool preamble over the note instructions and
// the tool rule; the node's context and the question.
ResearchPrompts buildResearchToolPrompt(const QList<MapNode>& sheetNodes, const MapNode& node, const QString& question);

// The user prompt of the run without tools: the node's context, the related papers when there
// are any, and the question.
QString researchUserPrompt(const MapNode& node, const QList<MapNode>& sheetNodes, const std::optional<QString>& papersBlock,
                           const QString& question);

} // namespace corvane
