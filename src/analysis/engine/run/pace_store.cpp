/*
 * Reads and updates the recorded request times per model and provider, kept as one object inside
 * the settings. Changes are made by an edit function handed to the settings writer, so reading the
 * old entry and setting the new one happen in the same step. Settings errors are logged and turned
 * into a none or false result instead of reaching the caller.
 */
#include "analysis/engine/run/pace_store.h"

#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <memory>
#include <utility>
#include <vector>

namespace corvane {

namespace {

const char* const kPaceKey = "code_analysis_pace";

// A missing pace map, one that is not an object and a missing entry all give none.
std::optional<PaceRecord> storedIn(const SettingsMap& settings, const std::string& key) {
  const auto pace = settings.find(kPaceKey);
  if (pace == settings.end() || !pace->is_object()) return std::nullopt;
  const auto entry = pace->find(key);
  return entry == pace->end() ? std::nullopt : PaceRecord::fromJson(*entry);
}

// The pace map with `key` set; a stored value that is not an object starts afresh.
void setEntry(SettingsMap& settings, const std::string& key, const PaceRecord& pace) {
  SettingsMap& stored = settings[kPaceKey];
  if (!stored.is_object()) stored = SettingsMap::object();
  stored[key] = pace.toJson();
}

// False when the save failed, which is logged.
QCoro::Task<bool> save(TrackedSettings& settings, SettingsEdit edit) {
  try {
    QCoro::Task<> writing = settings.writeSettingsTracked(std::move(edit));
    co_await writing;
    co_return true;
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the pace could not be saved"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  co_return false;
}

} // namespace

// A failed read also gives none, so a caller can't tell it from an entry that was never stored.
QCoro::Task<std::optional<PaceRecord>> PaceStore::read(QString model, QString provider) {
  try {
    QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
    const SettingsMap settings = co_await reading;
    co_return storedIn(settings, paceKey(model, provider).toStdString());
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the stored pace could not be read"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<PaceRecord>> PaceStore::record(QList<RequestStats> requests, QString model, QString provider) {
  std::vector<double> seconds;
  // Requests without measured time would pull the pace down, so they are left out. An elapsed
  // count of 2500 becomes 2.5.
  for (const RequestStats& stats : requests)
    if (stats.elapsed.count() > 0) seconds.push_back(double(stats.elapsed.count()) / 1000.0);
  if (seconds.empty()) {
    QCoro::Task<std::optional<PaceRecord>> reading = read(model, provider);
    const std::optional<PaceRecord> stored = co_await reading;
    co_return stored;
  }
  const std::string key = paceKey(model, provider).toStdString();
  // Read, folded and set inside the writer's one edit: a session ending meanwhile is not lost.
  auto folded = std::make_shared<std::optional<PaceRecord>>();
  // The edit runs inside the settings writer, so it owns copies of its inputs and hands the merged
  // record back through the shared pointer.
  SettingsEdit edit = [key, seconds, folded](SettingsMap& settings) {
    *folded = PaceRecord::merge(storedIn(settings, key), seconds);
    // When the merge yields nothing, the settings are left untouched.
    if (*folded) setEntry(settings, key, **folded);
  };
  QCoro::Task<bool> saving = save(settings_, std::move(edit));
  // The edit may have filled `folded` although the save failed. Resetting it makes the code below
  // return what is really stored, not a record that was never saved.
  if (!co_await saving) folded->reset();
  if (!*folded) {
    QCoro::Task<std::optional<PaceRecord>> reading = read(model, provider);
    const std::optional<PaceRecord> stored = co_await reading;
    co_return stored;
  }
  Log::debug(QStringLiteral("[code-analysis] pace recorded"),
             LogFields{TextLogField(QStringLiteral("model"), model), CountLogField(QStringLiteral("requests"), qint64(seconds.size())),
                       CountLogField(QStringLiteral("samples"), (*folded)->samples)});
  std::optional<PaceRecord> result = *folded;
  co_return result;
}

// Replaces the entry without merging. The result of the save is dropped, so a failure shows only
// in the log.
QCoro::Task<> PaceStore::write(PaceRecord pace, QString model, QString provider) {
  const std::string key = paceKey(model, provider).toStdString();
  SettingsEdit edit = [key, pace](SettingsMap& settings) { setEntry(settings, key, pace); };
  QCoro::Task<bool> saving = save(settings_, std::move(edit));
  co_await saving;
}

} // namespace corvane
