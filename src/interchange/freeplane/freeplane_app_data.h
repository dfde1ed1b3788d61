#pragma once

#include "model/json_members.h"
#include "model/map_document.h"

#include <QString>

namespace corvane {

// The app-data layer of a written sheet: the JSON object of the `corvane` element of a node,
// holding what the Freeplane layer cannot carry exactly (and, on the root, the map-level data).

// A text as a JSON string; a surrogate without its partner becomes "?", as the store keeps it.
Json appDataString(const QString& text);

// The map-level object of the root's app data for the written sheet.
Json mapAppData(const MapDocument& document, const MapSheet& sheet);

// What the node's app data holds beside the Freeplane layer. `noteCopy` and `detailCopy` say
// whether the note and detail must travel in it (their rich content does not read back alike).
struct NodeAppDataInput {
  const MapNode& node;
  const QList<const MapRelation*>& outgoing;  // the node's written relations, in order
  bool noteCopy = false;
  bool detailCopy = false;
  const Json* map = nullptr;                  // the map-level object, on the root only
};
Json nodeAppData(const NodeAppDataInput& input);

// The compact JSON text of the DATA attribute. U+FFFE and U+FFFF are escaped, because the XML
// layer cannot carry them as characters.
QString appDataText(const Json& data);

} // namespace corvane
