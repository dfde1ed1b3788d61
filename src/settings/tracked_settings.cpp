/*
 * Passes reads and writes to the settings file while counting them as pending.
 */
#include "settings/tracked_settings.h"

namespace corvane {

QCoro::Task<SettingsMap> TrackedSettings::readSettingsTracked() {
  // Lives as long as the coroutine body, so the count drops on failure as well as on success.
  Pending pending(pending_);
  co_return file_.readSettings();
}

QCoro::Task<> TrackedSettings::writeSettingsTracked(SettingsEdit edit) {
  Pending pending(pending_);
  QCoro::Task<> write = file_.updateSettings(std::move(edit));
  co_await write;
}

QCoro::Task<> TrackedSettings::writeKeyTracked(std::string key, SettingsMap value) {
  QCoro::Task<> write = writeSettingsTracked(
      [key = std::move(key), value = std::move(value)](SettingsMap& map) { map[key] = value; });
  co_await write;
}

} // namespace corvane
