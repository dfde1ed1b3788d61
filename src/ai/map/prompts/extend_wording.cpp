/*
 * Picks the prompt wording for a model profile and calls the matching builder. A profile is looked
 * up in a small table that gives one wording for nodes and one for maps; a switch then turns the
 * wording into a builder call.
 */
#include "ai/map/prompts/extend_wording.h"

#include <utility>

namespace corvane {

namespace {

// The wordings each profile is asked in. A profile without a row takes the plain ones; a model
// family earns a row once it is seen to follow another wording better.
const std::pair<const ModelFamilyProfile*, ExtendWordings> chosenWordings[] = {
    {&defaultModelProfile(), {ExtendWording::plain, ExtendWording::plain}},
};

} // namespace

// Compares addresses, not contents, so a copy of a listed profile finds no row. Without a row the
// empty braces take the struct's defaults, plain for both.
ExtendWordings extendWordingsFor(const ModelFamilyProfile& profile) {
  for (const auto& [listed, wordings] : chosenWordings) {
    if (listed == &profile) return wordings;
  }
  return {};
}

QString buildNodeExtendPrompt(ExtendWording wording, const NodeExtendPromptInput& input) {
  switch (wording) {
    case ExtendWording::plain: return buildNodeExtendPrompt(input);
    case ExtendWording::expert: return buildExpertNodeExtendPrompt(input);
    case ExtendWording::expertNumberedTempIds: return buildExpertNodeExtendPromptWithNumberedTempIds(input);
    case ExtendWording::expertExplicitTempIds: return buildExpertNodeExtendPromptWithExplicitTempIds(input);
  }
  // Reached only by a value outside the four enumerators. With no default case above, compilers
  // can warn when a new enumerator is left out.
  return buildNodeExtendPrompt(input);
}

QString buildMapExtendPrompt(ExtendWording wording, const MapExtendPromptInput& input) {
  switch (wording) {
    case ExtendWording::plain: return buildMapExtendPrompt(input);
    case ExtendWording::expert: return buildExpertMapExtendPrompt(input);
    case ExtendWording::expertNumberedTempIds: return buildExpertMapExtendPromptWithNumberedTempIds(input);
    case ExtendWording::expertExplicitTempIds: return buildExpertMapExtendPromptWithExplicitTempIds(input);
  }
  return buildMapExtendPrompt(input);
}

QString nodeExtendPromptFor(const ModelFamilyProfile& profile, const NodeExtendPromptInput& input) {
  return buildNodeExtendPrompt(extendWordingsFor(profile).node, input);
}

// Reads the map half of the pair, which may differ from the node half.
QString mapExtendPromptFor(const ModelFamilyProfile& profile, const MapExtendPromptInput& input) {
  return buildMapExtendPrompt(extendWordingsFor(profile).map, input);
}

} // namespace corvane
