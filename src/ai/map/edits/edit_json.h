#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace corvane {

// The JSON pieces of a model's reply, found and decoded without letting the reply choose a
// depth or a cost above linear.

// The text trimmed of ASCII white space.
std::string_view trimmedJsonText(std::string_view text);

// The text from the first `open` to the `close` that balances it, counting only those two
// outside double-quoted strings (a backslash in a string hides the next character); none when
// the text has no `open` or it never closes.
std::optional<std::string_view> firstBalanced(std::string_view text, char open, char close);

// The decoded value, keys in the order written. Throws FormatException when arrays and objects
// nest deeper than kMapEditDecodeDepth and the library's parse_error for text that is no JSON.
nlohmann::ordered_json decodeEditJson(std::string_view text);

} // namespace corvane
