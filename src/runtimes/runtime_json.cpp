/*
 * Parses runtime replies and reads single values from them: a malformed body throws
 * FormatException, while a member that is absent or of the wrong type gives nullopt.
 */
#include "runtimes/runtime_json.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace corvane::runtimes {

using nlohmann::json;

json parseRuntimeReply(QByteArrayView body, const QString& what) {
  const std::string_view text(body.data(), size_t(body.size()));
  // The depth is checked on the raw text, before the parser builds a tree from it.
  requireJsonDepth(text, what);
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) throw FormatException(what + QStringLiteral(" is not valid JSON"));
  return value;
}

std::optional<qint64> jsonInteger(const json& value) {
  // is_number_integer also holds for unsigned values, hence the second test. The parser stores 5
  // as unsigned and -5 as signed, so only the latter returns here.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
    return qint64(number);
  }
  if (value.is_number_float()) {
    // The fraction is dropped towards zero: 3.9 gives 3 and -3.9 gives -3.
    const double number = std::trunc(value.get<double>());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0) return std::nullopt;
    return qint64(number);
  }
  return std::nullopt;
}

std::optional<qint64> memberInteger(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? std::nullopt : jsonInteger(*it);
}

std::optional<QString> memberText(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

} // namespace corvane::runtimes
