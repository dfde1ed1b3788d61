/*
 * Cuts a JSON candidate out of a longer text and decodes it under a depth limit. The cutting
 * functions return views into the caller's characters, so that buffer must outlive them, while
 * decodeEditJson returns a value of its own.
 */
#include "ai/map/edits/edit_json.h"

#include "ai/map/edits/map_edit_limits.h"
#include "app/log/errors.h"
#include "app/log/ordered_json_reader.h"

namespace corvane {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::string_view trimmedJsonText(std::string_view text) {
  while (!text.empty() && isJsonSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isJsonSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string_view> firstBalanced(std::string_view text, char open, char close) {
  const size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  int depth = 0;
  std::optional<std::string_view> balanced;
  scanOutsideStrings(text, start, [&](size_t i, char c) {
    if (c == open) ++depth;
    else if (c == close && --depth == 0) balanced = text.substr(start, i - start + 1);
    // Stopping at the first balance fixes the end of the block: on "{a}{b}" a longer scan would
    // stretch the result from "{a}" to both.
    return !balanced;
  });
  return balanced;
}

std::exception_ptr EditJsonFailure::asError() const { return std::make_exception_ptr(FormatException(message, offset)); }

std::optional<nlohmann::ordered_json> decodeEditJson(std::string_view text, EditJsonFailure* failure) {
  OrderedJsonFailure why;
  auto value = tryParseOrderedJson(text, &why, kMapEditDecodeDepth);
  if (!value && failure) {
    // Only a syntax error carries an offset; the depth failure leaves it absent.
    if (why.tooDeep) *failure = {QStringLiteral("The block nests deeper than %1 levels").arg(kMapEditDecodeDepth), std::nullopt};
    else *failure = {QStringLiteral("The block is not valid JSON"), qint64(why.offset)};
  }
  return value;
}

} // namespace corvane
