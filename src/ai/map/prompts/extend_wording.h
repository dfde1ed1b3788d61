#pragma once

#include "ai/map/prompts/extend_prompts.h"
#include "ai/providers/model_profile.h"

namespace corvane {

enum class ExtendWording { plain, expert, expertNumberedTempIds, expertExplicitTempIds };

// The node and the map wording a model family is asked with.
struct ExtendWordings {
  ExtendWording node = ExtendWording::plain;
  ExtendWording map = ExtendWording::plain;
};

// The wordings of a profile; the default profile, and every profile that makes no choice of its
// own, takes the plain ones.
ExtendWordings extendWordingsFor(const ModelFamilyProfile& profile);

QString buildNodeExtendPrompt(ExtendWording wording, const NodeExtendPromptInput& input);
QString buildMapExtendPrompt(ExtendWording wording, const MapExtendPromptInput& input);

// The system prompt the profile builds for a node or for the whole map.
QString nodeExtendPromptFor(const ModelFamilyProfile& profile, const NodeExtendPromptInput& input);
QString mapExtendPromptFor(const ModelFamilyProfile& profile, const MapExtendPromptInput& input);

} // namespace corvane
