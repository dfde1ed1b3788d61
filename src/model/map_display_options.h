#pragma once

#include "model/json_members.h"

#include <QStringList>

namespace corvane {

// The map's display settings, kept as a JSON object in the map row.
struct MapDisplayOptions {
  QStringList edgeColorConfiguration;
  bool autoCompactLayout = false;
  bool showNoteIcons = true;
  bool showIconsBesideNodes = true;
  bool showTagsUnderNodes = true;
  bool fitToViewport = false;

  MapDisplayOptions withEdgeColors(const QStringList& colors) const;

  Json toJson() const;
  // An absent or null member takes its default; a member of the wrong type throws.
  static MapDisplayOptions fromJson(const Json& json);

  bool operator==(const MapDisplayOptions&) const = default;
};

} // namespace corvane
