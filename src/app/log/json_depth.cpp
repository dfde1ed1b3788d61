/*
 * Guards the JSON parser against deep nesting by counting brackets without parsing.
 */
#include "app/log/json_depth.h"

#include "app/log/errors.h"

namespace corvane {

void requireJsonDepth(std::string_view text, const QString& what, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" throws at offset 2.
      if (++depth > maxDepth)
        throw FormatException(what + QStringLiteral(" nests deeper than %1 levels").arg(maxDepth), qint64(i));
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

} // namespace corvane
