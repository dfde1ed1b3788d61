/*
 * Holds the two non-template helpers behind reading and building wire JSON.
 */
#include "sharing/wire_json.h"

#include "sharing/share_errors.h"


namespace corvane {

void appendMember(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
  if (!object.is_object()) object = nlohmann::ordered_json::object();
  // The ordered object is a vector of pairs underneath; its own emplace searches for the key, the
  // vector's does not.
  auto& members =
      static_cast<nlohmann::ordered_json::object_t::Container&>(object.get_ref<nlohmann::ordered_json::object_t&>());
  members.emplace_back(std::move(key), std::move(value));
}

void unreadableValue(std::string_view key) {
  throw ShareMalformed(QStringLiteral("the value of %1 cannot be read").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
}

} // namespace corvane
