#pragma once

#include "ai/map/edits/map_edit.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// The strict reading of one decoded edit object. Throws FormatException for an unknown or
// non-text action ("Unknown map edit action: " and the value as written), a node, parent or
// temporary id that is no text, and a text or URL that is neither a text nor null. Loose values
// elsewhere (a number as a source id, a blank role) are dropped, not refused.
MapEdit parseMapEdit(const nlohmann::ordered_json& object);
// Why the strict parse refused an object. Readers try many objects that fail, so the message
// (which writes out the value) is made only when it is asked for.
class MapEditRefusal {
 public:
  void refuseAction(const nlohmann::ordered_json* value) { set(nullptr, value); }
  void refuseField(const char* key) { set(key, nullptr); }
  bool refused() const { return refused_; }
  QString message() const;

 private:
  void set(const char* key, const nlohmann::ordered_json* value);

  bool refused_ = false;
  const char* key_ = nullptr;                         // the field that is no text
  const nlohmann::ordered_json* action_ = nullptr;    // the action as written, or null when absent
};

// The same without an exception: none, with the reason in `refusal`.
std::optional<MapEdit> tryParseMapEdit(const nlohmann::ordered_json& object, MapEditRefusal& refusal);

// The forgiving reading of the snake-case spellings models fall back to; it knows only the three
// actions that add content and gives none for anything else. Throws FormatException only for a
// field value that is neither a text nor null.
std::optional<MapEdit> parseMapEditLenient(const nlohmann::ordered_json& object);

} // namespace corvane
