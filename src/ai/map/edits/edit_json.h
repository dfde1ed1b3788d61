#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <exception>

#include <optional>
#include <string_view>

namespace corvane {

// The JSON pieces of a model's reply, found and decoded without letting the reply choose a
// depth or a cost above linear.

// The text trimmed of ASCII white space.
std::string_view trimmedJsonText(std::string_view text);

// Calls visit(offset, character) for each character from `from` on that stands outside
// double-quoted strings (the quotes themselves left out; a backslash in a string hides the next
// character) until visit returns false. One pass, so brackets inside strings never count.
template <typename Visit>
void scanOutsideStrings(std::string_view text, size_t from, Visit visit) {
  bool inString = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (!visit(i, c)) {
      return;
    }
  }
}

// The text from the first `open` to the `close` that balances it, counting only those two
// outside double-quoted strings (a backslash in a string hides the next character); none when
// the text has no `open` or it never closes.
std::optional<std::string_view> firstBalanced(std::string_view text, char open, char close);

// Why a text did not decode, kept as plain values: most candidates a reader tries fail, and an
// error object (with its captured stack) is made only for a line the log will write.
struct EditJsonFailure {
  QString message;
  std::optional<qint64> offset;

  // A FormatException of the message and offset, for a log field.
  std::exception_ptr asError() const;
};

// The decoded value, keys in the order written; none, with the failure filled in, when arrays
// and objects nest deeper than kMapEditDecodeDepth or the text is no JSON.
std::optional<nlohmann::ordered_json> decodeEditJson(std::string_view text, EditJsonFailure* failure = nullptr);

} // namespace corvane
