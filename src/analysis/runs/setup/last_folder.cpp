/*
 * Reads and writes one settings key through coroutines that turn every exception into a logged
 * warning, so a caller sees a missing folder or an unsaved one but no throw. The settings object
 * is held by reference and must stay alive until the task finishes.
 */
#include "analysis/runs/setup/last_folder.h"

#include "app/log/log.h"
#include "app/log/log_fields.h"

namespace corvane {

namespace {
const char* const kLastFolderKey = "code_analysis_last_folder";
} // namespace

QCoro::Task<std::optional<QString>> readLastFolder(TrackedSettings& settings) {
  try {
    QCoro::Task<SettingsMap> reading = settings.readSettingsTracked();
    const SettingsMap stored = co_await reading;
    const auto folder = stored.find(kLastFolderKey);
    // The type is tested before get_ref, which throws on a value that is not a string; such a
    // value therefore gives none without a warning.
    if (folder != stored.end() && folder->is_string() && !folder->get_ref<const std::string&>().empty()) {
      std::optional<QString> found = QString::fromStdString(folder->get<std::string>());
      co_return found;
    }
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the last folder could not be read"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  co_return std::nullopt;
}

QCoro::Task<> saveLastFolder(TrackedSettings& settings, QString path) {
  try {
    QCoro::Task<> writing = settings.writeKeyTracked(kLastFolderKey, path.toStdString());
    co_await writing;
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the last folder could not be saved"),
              LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
}

} // namespace corvane
