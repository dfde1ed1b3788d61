#include "sharing/wire_json.h"

#include "sharing/share_errors.h"

namespace corvane {

void appendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
  if (!object.is_object()) object = nlohmann::ordered_json::object();
  auto& members =
      static_cast<nlohmann::ordered_json::object_t::Container&>(object.get_ref<nlohmann::ordered_json::object_t&>());
  members.emplace_back(std::move(key), std::move(value));
}

nlohmann::ordered_json orderedScalar(nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string: return std::move(value.get_ref<std::string&>());
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_float: return value.get<double>();
    default: return nullptr;
  }
}

void unreadableValue(std::string_view key) {
  throw ShareMalformed(QStringLiteral("the value of %1 cannot be read").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

nlohmann::json* memberOf(nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString takeText(nlohmann::json& object, const char* key, const QString& fallback) {
  nlohmann::json* value = memberOf(object, key);
  if (!value) return fallback;
  if (!value->is_string()) unreadableValue(key);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

} // namespace corvane
