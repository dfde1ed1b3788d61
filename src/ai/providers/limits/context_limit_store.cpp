/*
 * Keeps the learned context limits in two maps: the working one, which lookups read, and the
 * published one, which is sent to listeners and saved. load, clear and commit set both alike,
 * while setWorking lets them differ until one of these runs.
 */
#include "ai/providers/limits/context_limit_store.h"

#include "ai/providers/limits/limits_saving.h"
#include "settings/tracked_settings.h"

#include <QCoroSignal>
#include <QPointer>

namespace corvane {

namespace {

constexpr const char* storedKey = "ai_context_limits";

ContextLimitStore::Limits readLimits(const SettingsMap& map) {
  ContextLimitStore::Limits limits;
  const auto it = map.find(storedKey);
  // A missing or wrongly shaped value means no limits; below, a bad entry is skipped and the rest
  // are kept.
  if (it == map.end() || !it->is_object()) return limits;
  for (const auto& [name, value] : it->items()) {
    if (!value.is_object()) continue;
    const QString key = QString::fromStdString(name);
    limits.insert(key, dropStaleOllamaCeiling(key, contextLimitFromJson(value)));
  }
  return limits;
}

} // namespace

QCoro::Task<> ContextLimitStore::load() {
  // The store may be destroyed while the read is pending, so members are touched only after this
  // guard is checked.
  QPointer<ContextLimitStore> self(this);
  const SettingsMap map = co_await settings_.readSettingsTracked();
  if (!self) co_return;
  working_ = readLimits(map);
  published_ = working_;
  emit changed(published_);
  // Emitted once, after both maps are filled, so a coroutine waiting in firstLoad finds the limits
  // in place.
  if (!std::exchange(loaded_, true)) emit firstLoadFinished();
}

QCoro::Task<> ContextLimitStore::firstLoad() {
  // The signal is not emitted again after the first load, so waiting for it then would not end.
  if (loaded_) co_return;
  co_await qCoro(this, &ContextLimitStore::firstLoadFinished);
}

void ContextLimitStore::clear() {
  // The re-probe marks stay, so emptying the maps does not grant a second re-probe in the same
  // run.
  working_.clear();
  published_.clear();
  emit changed(published_);
}

std::optional<ContextLimit> ContextLimitStore::entryFor(const QString& key) const {
  const auto it = working_.constFind(key);
  if (it == working_.constEnd()) return std::nullopt;
  return *it;
}

void ContextLimitStore::commit(Limits limits) {
  working_ = limits;
  published_ = std::move(limits);
  emit changed(published_);
  nlohmann::json stored = nlohmann::json::object();
  // The stored value is built from the whole map, so a key absent from `limits` disappears from
  // the settings too.
  for (auto it = published_.cbegin(); it != published_.cend(); ++it) stored[it.key().toStdString()] = contextLimitJson(it.value());
  startSavingLimits(settings_, storedKey, std::move(stored));
}

bool ContextLimitStore::markReprobed(const QString& key) {
  if (reprobed_.contains(key)) return false;
  reprobed_.insert(key);
  return true;
}

} // namespace corvane
