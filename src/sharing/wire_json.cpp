#include "sharing/wire_json.h"

#include "sharing/share_errors.h"

#include <utility>

namespace corvane {

void appendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
  if (!object.is_object()) object = nlohmann::ordered_json::object();
  auto& members =
      static_cast<nlohmann::ordered_json::object_t::Container&>(object.get_ref<nlohmann::ordered_json::object_t&>());
  members.emplace_back(std::move(key), std::move(value));
}

void unreadableValue(std::string_view key) {
  throw ShareMalformed(QStringLiteral("the value of %1 cannot be read").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

const nlohmann::json* memberOf(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

nlohmann::json* memberOf(nlohmann::json& object, const char* key) {
  return const_cast<nlohmann::json*>(memberOf(std::as_const(object), key));
}

QString takeText(nlohmann::json& object, const char* key, const QString& fallback) {
  nlohmann::json* value = memberOf(object, key);
  if (!value) return fallback;
  if (!value->is_string()) unreadableValue(key);
  return QString::fromStdString(value->get_ref<const std::string&>());
}

} // namespace corvane
