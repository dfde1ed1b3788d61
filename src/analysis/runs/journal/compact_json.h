#pragma once

#include <QStringView>

#include <nlohmann/json.hpp>

#include <optional>

namespace corvane {

// The journal writes its JSON columns compactly (no spaces, no escapes in most texts, integers
// only), and reads them by the ten thousand: the JSON library's lexer alone costs several times
// the read of the rows. This reads that compact form in one pass without it: objects, arrays,
// texts without escapes or control characters, integers within 64 bits, true, false and null,
// nested at most 64 deep, objects of at most 64 members. Anything else gives none, and the caller
// hands the text to the JSON library, so the value read never differs from the library's.
std::optional<nlohmann::ordered_json> readCompactJson(QStringView text);

} // namespace corvane
