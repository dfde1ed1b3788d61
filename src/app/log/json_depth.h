#pragma once

#include <QString>

#include <string_view>

namespace corvane {

// Arrays and objects nested deeper than this are refused before parsing: nlohmann's copy and
// dump recurse once per level, so a deep enough value from outside would end the process.
inline constexpr int kMaxJsonDepth = 256;

// FormatException "<what> nests deeper than 256 levels" (or `maxDepth`) when the text's arrays
// and objects do. Counts brackets outside strings in one pass; text that is no JSON at all is left
// to the parser.
void requireJsonDepth(std::string_view text, const QString& what, int maxDepth = kMaxJsonDepth);

} // namespace corvane
