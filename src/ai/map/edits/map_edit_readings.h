#pragma once

#include "ai/map/edits/map_edit.h"
#include "ai/providers/model_profile.h"

#include <QString>

#include <optional>

namespace corvane {

// The five readings of a model's map-edit reply. Each reads at most the first
// kMapEditReplyLimit characters (with a warning when the reply is longer), never throws, and
// gives the complete edits it found or none for a reply without usable edits. Only the default
// reading's wrapped form ({"response": {"mapEdits": []}}) gives an empty list.

// The default: key case, key=value pairs and unquoted ids mended first, then the wrapped form,
// the standard reading, the element scan and the lenient fallbacks.
std::optional<MapEdits> readMapEdits(const QString& reply);
// Keys written without quotes, and a stray quote between two objects of the list.
std::optional<MapEdits> readMapEditsWithBareKeys(const QString& reply);
// Comments, strings that lost their comma, closing quotes after the colon; new children are
// given the temporary ids t1, t2, ... that the model left out.
std::optional<MapEdits> readMapEditsRepaired(const QString& reply);
// Well-formed replies only: the standard reading, else the element scan.
std::optional<MapEdits> readMapEditsPlain(const QString& reply);
// Orphan id objects merged into the edit before them, junk before the action's name removed,
// and a new child's nodeId taken as its temporary id.
std::optional<MapEdits> readMapEditsStripped(const QString& reply);

// The five readings by name, so a profile can choose one.
enum class MapEditReading { standard, bareKeys, repaired, plain, stripped };
std::optional<MapEdits> readMapEditsAs(MapEditReading reading, const QString& reply);

// The reading a model family's replies are read with; the default profile, and every profile
// that makes no choice of its own, reads with readMapEdits.
MapEditReading mapEditReadingFor(const ModelFamilyProfile& profile);
std::optional<MapEdits> readMapEditsFor(const ModelFamilyProfile& profile, const QString& reply);

} // namespace corvane
