/*
 * Reads argument objects written by a model. Both readers share readObject and differ only in the
 * repair they pass, which runs just when the text as given cannot be decoded.
 */
#include "ai/providers/json/argument_readers.h"

#include "ai/providers/json/json_repair.h"
#include "app/log/json_depth.h"

#include <algorithm>

namespace corvane {

namespace {

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

// Valid without an object means JSON of another type, such as an array; this stops readObject from
// trying a repair.
struct Decoded {
  bool valid = false;
  std::optional<nlohmann::json> object;
};

Decoded decode(std::string_view text) {
  if (jsonTooDeepAt(text) >= 0) return {};
  // The last argument turns exceptions off, so bad input comes back as a discarded value.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return {};
  if (!value.is_object()) return {true, std::nullopt};
  return {true, std::move(value)};
}

template <typename Repair>
std::optional<nlohmann::json> readObject(std::string_view text, Repair repaired) {
  if (isBlank(text)) return nlohmann::json::object();
  if (Decoded given = decode(text); given.valid) return std::move(given.object);
  if (Decoded mended = decode(repaired()); mended.valid) return std::move(mended.object);
  return std::nullopt;
}

} // namespace

std::optional<nlohmann::json> parseArgumentsObject(std::string_view text) {
  // Comments go first: one after a string would hide the line end where a comma is missing.
  return readObject(text, [text] { return insertMissingCommas(stripJsonComments(text)); });
}

std::optional<nlohmann::json> coerceToolArguments(const nlohmann::json& arguments,
                                                  const std::vector<std::string>& parameterNames) {
  if (arguments.is_object()) return arguments;
  if (!arguments.is_string()) return std::nullopt;
  const std::string& text = arguments.get_ref<const std::string&>();
  return readObject(text, [&] {
    // Keys are quoted before commas are added, because a key with only its closing quote, as in
    // {path": "x", would turn the comma step's view of what is inside a string around.
    return insertMissingCommas(quoteKnownKeys(stripJsonComments(text), parameterNames));
  });
}

} // namespace corvane
