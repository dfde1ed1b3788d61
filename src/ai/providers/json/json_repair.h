#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Text repairs for the JSON that models write. Each is one linear pass over UTF-8 text, so
// none can be made slow or deep by what a model sends.

// The text without // and /* */ comments outside JSON strings; an unclosed comment drops the
// rest of the text, a line comment keeps its line feed.
std::string stripJsonComments(std::string_view text);

// The text with the missing quotes added around the given key names: after "{" or "," (and
// spaces), a name followed by its closing quote and a colon, or a bare name whose value is a
// string. A bare key whose value is a number, a truth value, an object or a list stays as it is.
std::string quoteKnownKeys(std::string_view text, const std::vector<std::string>& names);

// The text with a comma after every string that ends a line (spaces or tabs may follow it)
// when the next line begins with a string.
std::string insertMissingCommas(std::string_view text);

} // namespace corvane
