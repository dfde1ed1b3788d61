/*
 * Checks a model's arguments against a tool's schema and builds a new object holding just the
 * declared ones. validateToolArguments first looks for missing required names, then passes each
 * present value to convert, which picks a converter by the schema's type. Numeric values go
 * through asNumber first, so numbers written as text are accepted, and are then clamped rather
 * than refused when out of bounds. An empty optional from a converter means the value does not fit
 * and becomes a ToolError.
 */
#include "ai/providers/tools/argument_validation.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvane {

namespace {

using Json = nlohmann::json;

// A null counts as absent, so it fails a required argument and leaves out an optional one.
bool hasValue(const Json& arguments, const std::string& name) {
  const auto found = arguments.find(name);
  return found != arguments.end() && !found->is_null();
}

// A text as a number: integer syntax first, then decimal. NaN is no number.
std::optional<Json> numberFromText(const std::string& text) {
  const QString trimmed = QString::fromStdString(text).trimmed();
  bool ok = false;
  // " 12 " becomes the integer 12, while "2.5" and "1e3" fail here and become decimals on the next
  // line.
  if (const qlonglong whole = trimmed.toLongLong(&ok); ok) return Json(std::int64_t(whole));
  if (const double decimal = trimmed.toDouble(&ok); ok && !std::isnan(decimal)) return Json(decimal);
  return std::nullopt;
}

std::optional<Json> asNumber(const Json& value) {
  if (value.is_string()) return numberFromText(value.get_ref<const std::string&>());
  if (value.is_number_float() && std::isnan(value.get<double>())) return std::nullopt;
  // Unsigned values above the signed 64-bit maximum become decimals, because the callers read
  // every non-decimal number as int64 and would get a wrapped value.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return Json(value.get<double>());
  if (value.is_number()) return value;
  return std::nullopt;
}

std::optional<double> bound(const Json& schema, const char* key) {
  const auto found = schema.find(key);
  // A bound that is not a JSON number is ignored, as if the schema had none.
  if (found == schema.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
}

std::int64_t clampInteger(std::int64_t value, std::optional<double> minimum, std::optional<double> maximum) {
  // Bounds become integers the way a cast does; one past the 64-bit range is the range's end.
  const auto toInteger = [](double bound) {
    // The literal is 2^63, one more than the largest int64. Casting a double outside the range is
    // undefined, so both ends are handled before the cast. Inside the range the cast drops the
    // fraction: 2.7 becomes 2 and -2.7 becomes -2.
    if (bound >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (bound < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(bound);
  };
  if (minimum && value < toInteger(*minimum)) return toInteger(*minimum);
  if (maximum && value > toInteger(*maximum)) return toInteger(*maximum);
  return value;
}

std::optional<Json> toInteger(const Json& value, const Json& schema) {
  const std::optional<Json> number = asNumber(value);
  if (!number) return std::nullopt;
  const auto minimum = bound(schema, "minimum");
  const auto maximum = bound(schema, "maximum");
  if (!number->is_number_float()) return Json(clampInteger(number->get<std::int64_t>(), minimum, maximum));
  const double decimal = number->get<double>();
  // 3.0 passes and 3.5 is refused rather than rounded. Infinity skips this test and is handled by
  // the range checks below.
  if (std::isfinite(decimal) && decimal != std::floor(decimal)) return std::nullopt;
  // A whole number past the 64-bit range clamps to the bound on its side, else it has no integer.
  if (decimal >= 9223372036854775808.0) {
    // With a maximum of 100, "1e30" gives 100; without a maximum it is refused, since no int64
    // stands for it.
    if (!maximum) return std::nullopt;
    return Json(clampInteger(std::numeric_limits<std::int64_t>::max(), minimum, maximum));
  }
  if (decimal < -9223372036854775808.0) {
    if (!minimum) return std::nullopt;
    return Json(clampInteger(std::numeric_limits<std::int64_t>::min(), minimum, maximum));
  }
  // The range checks above make this cast defined.
  return Json(clampInteger(std::int64_t(decimal), minimum, maximum));
}

std::optional<Json> toNumber(const Json& value, const Json& schema) {
  const std::optional<Json> number = asNumber(value);
  if (!number) return std::nullopt;
  const auto minimum = bound(schema, "minimum");
  const auto maximum = bound(schema, "maximum");
  // A whole number stays an integer in the result instead of turning into a decimal.
  if (!number->is_number_float()) return Json(clampInteger(number->get<std::int64_t>(), minimum, maximum));
  double decimal = number->get<double>();
  if (minimum && decimal < *minimum) decimal = *minimum;
  if (maximum && decimal > *maximum) decimal = *maximum;
  return Json(decimal);
}

std::optional<Json> toBoolean(const Json& value) {
  if (value.is_boolean()) return value;
  // Only the exact lower-case texts are accepted; "True", 1 and 0 are refused.
  if (value == "true") return Json(true);
  if (value == "false") return Json(false);
  return std::nullopt;
}

// The value converted by its parameter schema, and the kind named when it cannot be.
std::optional<Json> convert(const Json& value, const Json& schema, QString& kind) {
  // The presence test must come first: indexing a const JSON object by a missing key is undefined.
  const std::string type = schema.is_object() && schema.contains("type") && schema["type"].is_string()
                               ? schema["type"].get<std::string>()
                               : std::string();
  if (type == "integer") {
    kind = QStringLiteral("a whole number");
    return toInteger(value, schema);
  }
  if (type == "number") {
    kind = QStringLiteral("a number");
    return toNumber(value, schema);
  }
  if (type == "boolean") {
    kind = QStringLiteral("true or false");
    return toBoolean(value);
  }
  if (type == "array") {
    kind = QStringLiteral("a list");
    return value.is_array() ? std::optional(value) : std::nullopt;
  }
  kind = QStringLiteral("text");
  if (type == "string") return value.is_string() ? std::optional(value) : std::nullopt;
  // A missing or unlisted type, such as "object", lets the value through unchanged.
  return value;
}

} // namespace

std::variant<Json, ToolError> validateToolArguments(const Json& inputSchema, const Json& arguments) {
  // Static so that the reference below has something lasting to bind to when the schema declares
  // no properties.
  static const Json none = Json::object();
  const Json& properties =
      inputSchema.contains("properties") && inputSchema["properties"].is_object() ? inputSchema["properties"] : none;
  // Missing names are reported before any value is converted, so a call with both faults hears
  // about the missing argument first.
  if (const auto required = inputSchema.find("required"); required != inputSchema.end() && required->is_array()) {
    for (const Json& name : *required) {
      if (!name.is_string()) continue;
      const std::string& key = name.get_ref<const std::string&>();
      if (hasValue(arguments, key)) continue;
      const QString text = QString::fromStdString(key);
      return ToolError{QStringLiteral("The argument \"%1\" is required.").arg(text),
                       QStringLiteral("Call again with \"%1\" set.").arg(text)};
    }
  }
  Json checked = Json::object();
  // The first value that cannot be converted ends the check. The JSON type keeps its keys sorted,
  // so that is the first by name, not by the order the model wrote.
  for (const auto& [name, schema] : properties.items()) {
    if (!hasValue(arguments, name)) continue;
    QString kind;
    std::optional<Json> converted = convert(arguments.at(name), schema, kind);
    if (!converted)
      return ToolError{QStringLiteral("The argument \"%1\" must be %2.").arg(QString::fromStdString(name), kind), {}};
    checked[name] = std::move(*converted);
  }
  return checked;
}

} // namespace corvane
