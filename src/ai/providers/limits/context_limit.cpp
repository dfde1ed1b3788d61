/*
 * Converts a learned context limit to log text and to and from its stored JSON, and drops a
 * ceiling that must not outlive a run. An unset value is left out when written and reads back as
 * unset, so a limit survives the round trip unchanged.
 */
#include "ai/providers/limits/context_limit.h"

#include "app/log/log.h"

namespace corvane {

namespace {

void putIfSet(nlohmann::json& object, const char* name, const std::optional<qint64>& value) {
  if (value) object[name] = *value;
}

std::optional<qint64> integerMember(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  // A stored 8192.0 or "8192" is not an integer to the JSON library and reads as unset, without
  // spoiling the other two members.
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<qint64>();
}

QString valueText(const std::optional<qint64>& value) { return value ? QString::number(*value) : QStringLiteral("null"); }

} // namespace

QString ContextLimit::toString() const {
  return QStringLiteral("ContextLimit(proven: ") + valueText(proven) + QStringLiteral(", ceiling: ") + valueText(ceiling) +
         QStringLiteral(", affordable: ") + valueText(affordable) + u')';
}

ContextLimit dropStaleOllamaCeiling(const QString& key, ContextLimit limit) {
  // The match is case-sensitive and includes the separator, so a provider id that merely begins
  // with "ollama" keeps its ceiling.
  if (!key.startsWith(QStringLiteral("ollama|")) || !limit.ceiling) return limit;
  Log::debug(QStringLiteral("[fit] dropping the stale Ollama ceiling"),
             {CountLogField(QStringLiteral("ceiling"), *limit.ceiling), IdLogField(QStringLiteral("key"), key)});
  limit.ceiling.reset();
  return limit;
}

nlohmann::json contextLimitJson(const ContextLimit& limit) {
  nlohmann::json object = nlohmann::json::object();
  putIfSet(object, "proven", limit.proven);
  putIfSet(object, "ceiling", limit.ceiling);
  putIfSet(object, "affordable", limit.affordable);
  return object;
}

ContextLimit contextLimitFromJson(const nlohmann::json& object) {
  // The order must follow the member order of ContextLimit: all three share one type, so a swap
  // would still compile.
  return {integerMember(object, "proven"), integerMember(object, "ceiling"), integerMember(object, "affordable")};
}

} // namespace corvane
