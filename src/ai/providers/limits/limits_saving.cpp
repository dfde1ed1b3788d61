/*
 * Saves learned limits in a coroutine that turns a failed write into a warning.
 */
#include "ai/providers/limits/limits_saving.h"

#include "app/log/fire_and_forget.h"
#include "app/log/log.h"

namespace corvane {

namespace {

// The key and value are owned by the coroutine, which may outlive the caller's; the settings are
// only referenced and must outlive the write.
QCoro::Task<> saveLogged(TrackedSettings& settings, std::string key, SettingsMap value) {
  try {
    // The key is not moved, because the handler still logs it.
    co_await settings.writeKeyTracked(key, std::move(value));
  } catch (...) {
    Log::warn(QStringLiteral("[limits] saving learned limits failed"),
              {IdLogField(QStringLiteral("key"), QString::fromStdString(key)),
               ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

} // namespace

void startSavingLimits(TrackedSettings& settings, std::string key, SettingsMap value) {
  fireAndForget(saveLogged(settings, std::move(key), std::move(value)));
}

} // namespace corvane
