/*
 * Holds measured output ceilings in a hash by key and mirrors them to the settings as one JSON
 * object. load fills the hash from that object, while recordCeiling and forget change single
 * entries and then publish and save the whole map. load and clear emit the change signal but write
 * nothing, so emptying the memory leaves the stored copy alone.
 */
#include "ai/providers/limits/output_limit_store.h"

#include "ai/providers/limits/limits_saving.h"
#include "app/log/log.h"
#include "settings/tracked_settings.h"

#include <QPointer>

namespace corvane {

namespace {

constexpr const char* storedKey = "ai_output_limits";
constexpr qint64 lowestCeiling = 1024;
constexpr qint64 highestCeiling = 2'000'000;

} // namespace

QCoro::Task<> OutputLimitStore::load() {
  // The store may be destroyed while the read is suspended, so this guard is tested before any
  // member is touched again.
  QPointer<OutputLimitStore> self(this);
  const SettingsMap map = co_await settings_.readSettingsTracked();
  if (!self) co_return;
  const auto it = map.find(storedKey);
  if (it == map.end() || !it->is_object()) co_return;
  Limits loaded;
  // An entry whose value is not an integer is dropped on its own and the rest still load.
  for (const auto& [name, value] : it->items())
    if (value.is_number_integer()) loaded.insert(QString::fromStdString(name), value.get<qint64>());
  limits_ = std::move(loaded);
  emit changed(limits_);
}

void OutputLimitStore::clear() {
  if (limits_.isEmpty()) return;
  limits_.clear();
  emit changed(limits_);
}

std::optional<qint64> OutputLimitStore::entryFor(const QString& key) const {
  const auto it = limits_.constFind(key);
  if (it == limits_.constEnd()) return std::nullopt;
  return *it;
}

bool OutputLimitStore::recordCeiling(const QString& key, qint64 ceiling) {
  if (ceiling < lowestCeiling || ceiling > highestCeiling) return false;
  // An absent key yields an empty optional, which equals no number, so a first measurement gets
  // past this test.
  if (entryFor(key) == ceiling) return false;
  Log::debug(QStringLiteral("[limits] measured an output ceiling"),
             {CountLogField(QStringLiteral("ceiling"), ceiling), IdLogField(QStringLiteral("key"), key)});
  limits_.insert(key, ceiling);
  publishAndSave();
  return true;
}

bool OutputLimitStore::forget(const QString& key) {
  if (!limits_.remove(key)) return false;
  publishAndSave();
  return true;
}

void OutputLimitStore::publishAndSave() {
  emit changed(limits_);
  nlohmann::json stored = nlohmann::json::object();
  for (auto it = limits_.cbegin(); it != limits_.cend(); ++it) stored[it.key().toStdString()] = it.value();
  startSavingLimits(settings_, storedKey, std::move(stored));
}

} // namespace corvane
