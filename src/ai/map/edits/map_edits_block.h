#pragma once

#include "ai/map/edits/map_edit.h"

#include <QString>

#include <optional>
#include <string_view>

namespace corvane {

// The steps every reading of a map-edit reply shares. None of them throws; a result of none
// means nothing usable was found. Texts are UTF-8 unless they are QStrings.

// One candidate block: its "mapEdits" array strictly parsed, incomplete and unreadable elements
// dropped (with a warning counting them); none when it does not decode, has no such array or
// keeps nothing.
std::optional<MapEdits> decodeMapEditsBlock(std::string_view block);

// Reasoning removed, then the json code fences (all of them, joined), else the objects that
// enclose a "mapEdits" key, else the whole text.
std::optional<MapEdits> readMapEditsStandard(const QString& text);

// The complete objects of the first "mapEdits" array (or the first array of the text) up to its
// end or the end of the text, each decoded on its own, so a reply cut short keeps what came
// before the cut.
std::optional<MapEdits> scanMapEditElements(std::string_view text);

} // namespace corvane
