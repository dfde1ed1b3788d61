/*
 * Converts the display settings to and from their JSON object and makes copies with other edge
 * colours. Writing and reading use the same member names, so a name changed on one side alone
 * would make stored settings read back as defaults.
 */
#include "model/map_display_options.h"

namespace corvane {

namespace {

// Null is sorted out here together with absence, so readFlag only sees members that hold a value.
bool readFlagOr(const Json& json, const char* key, bool fallback) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return fallback;
  return readFlag(json, key);
}

} // namespace

MapDisplayOptions MapDisplayOptions::withEdgeColors(const QStringList& colors) const {
  MapDisplayOptions copy = *this;
  copy.edgeColorConfiguration = colors;
  return copy;
}

Json MapDisplayOptions::toJson() const {
  Json json = Json::object();
  json["edgeColorConfiguration"] = textListJson(edgeColorConfiguration);
  json["autoCompactLayout"] = autoCompactLayout;
  json["showNoteIcons"] = showNoteIcons;
  json["showIconsBesideNodes"] = showIconsBesideNodes;
  json["showTagsUnderNodes"] = showTagsUnderNodes;
  json["fitToViewport"] = fitToViewport;
  return json;
}

MapDisplayOptions MapDisplayOptions::fromJson(const Json& json) {
  requireObject(json, QStringLiteral("display options"));
  MapDisplayOptions options;
  const auto colors = json.find("edgeColorConfiguration");
  if (colors != json.end() && !colors->is_null())
    options.edgeColorConfiguration = readTextList(*colors, QStringLiteral("edgeColorConfiguration"));
  // These fallbacks repeat the struct's initialisers, so that an empty object reads as equal to a
  // default-constructed MapDisplayOptions; change both together.
  options.autoCompactLayout = readFlagOr(json, "autoCompactLayout", false);
  options.showNoteIcons = readFlagOr(json, "showNoteIcons", true);
  options.showIconsBesideNodes = readFlagOr(json, "showIconsBesideNodes", true);
  options.showTagsUnderNodes = readFlagOr(json, "showTagsUnderNodes", true);
  options.fitToViewport = readFlagOr(json, "fitToViewport", false);
  return options;
}

} // namespace corvane
