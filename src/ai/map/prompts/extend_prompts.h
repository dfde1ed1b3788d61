#pragma once

#include "model/map_document.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

struct NodeExtendPromptInput {
  const MapDocument& map;
  const MapNode& node;
  // The nodes the editor handed to the extend dialog (the current sheet's): the connected context.
  const QList<MapNode>& nodes;
  std::optional<QString> papers;
};

struct MapExtendPromptInput {
  const MapDocument& map;
  std::optional<QString> papers;
};

// The system prompts that ask for a "mapEdits" block. The plain wordings frame the model as a JSON
// emitter with a filled example; the expert ones as an expert on the node or map, with six
// actions; the two variants add a paragraph on how temp ids work.
QString buildNodeExtendPrompt(const NodeExtendPromptInput& input);
QString buildExpertNodeExtendPrompt(const NodeExtendPromptInput& input);
QString buildExpertNodeExtendPromptWithNumberedTempIds(const NodeExtendPromptInput& input);
QString buildExpertNodeExtendPromptWithExplicitTempIds(const NodeExtendPromptInput& input);

QString buildMapExtendPrompt(const MapExtendPromptInput& input);
QString buildExpertMapExtendPrompt(const MapExtendPromptInput& input);
QString buildExpertMapExtendPromptWithNumberedTempIds(const MapExtendPromptInput& input);
QString buildExpertMapExtendPromptWithExplicitTempIds(const MapExtendPromptInput& input);

// The user message sent with the node and with the map prompt.
QString nodeExtendUserMessage();
QString mapExtendUserMessage();

// A system prompt built without papers, turned into one that has the model find papers with the
// article tools first.
QString withArticleToolsForExtend(const QString& systemPrompt);

} // namespace corvane
