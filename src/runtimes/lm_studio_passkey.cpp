#include "runtimes/lm_studio_passkey.h"

#include "settings/tracked_settings.h"

namespace corvane::runtimes {

LmStudioPasskeySource lmStudioPasskeyFrom(TrackedSettings& settings) {
  return [&settings]() -> QCoro::Task<QString> {
    const SettingsMap map = co_await settings.readSettingsTracked();
    const auto it = map.find("ai_lmstudio_passkey");
    if (it != map.end() && it->is_string() && !it->get<std::string>().empty()) co_return QString::fromStdString(it->get<std::string>());
    co_return QString::fromUtf16(kDefaultLmStudioPasskey);
  };
}

} // namespace corvane::runtimes
