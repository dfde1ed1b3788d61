#pragma once

#include "model/map_document.h"
#include "settings/ai_settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// The system prompt of a chat turn, the same for every model: a map chat names the map (with its
// outline when the settings use the map context), a node chat names the node and its connected
// context among `nodes`; then the related papers when there are some, and the rule for formulas.
QString buildChatSystemPrompt(const AiSettings& settings, const MapDocument& map, const std::optional<MapNode>& node,
                              const QList<MapNode>& nodes, const std::optional<QString>& papers);

// `prompt` behind the tool preamble, followed by the rule to look research up with the arXiv
// tools and cite only what they returned.
QString withResearchToolRule(const QString& prompt);

} // namespace corvane
