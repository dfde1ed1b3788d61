#pragma once

#include "app/startup/install_channel.h"
#include "app/updates/update_feed.h"
#include "settings/tracked_settings.h"
#include "platform/http_client.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

struct UpdateCheckResult {
  bool available = false;
  std::optional<QString> currentVersion;
  std::optional<QString> latestVersion;
  std::optional<QString> notesMarkdown;
  std::optional<QString> assetName;
  std::optional<QString> assetUrl;
  std::optional<QString> sha256;
  std::optional<QString> feedBaseUrl;
  // Set only on the answer to a request made while another check was running.
  bool alreadyRunning = false;

  bool lacksInstaller() const;
};

// Answers whether a newer version exists for this install channel, and which installer this
// platform downloads. One instance serves the whole application.
class UpdateChecker {
 public:
  struct Options {
    QString currentVersion;
    QString builtInFeedBase;
    QStringList acceptedInstallerNames;
    std::function<InstallChannel()> channel;
    std::function<QDateTime()> now;  // UTC
    HttpClientOptions http;
    // The longest silence an installer download may have, headers included.
    std::chrono::milliseconds downloadTimeout{30000};
  };
  static Options defaultOptions();

  UpdateChecker(TrackedSettings& settings, Options options);

  // While a check runs, answers at once "not available" with alreadyRunning set.
  QCoro::Task<UpdateCheckResult> checkGuarded(bool force);
  QCoro::Task<UpdateCheckResult> check(bool force);
  bool isChecking() const { return checking_; }

  static std::optional<QUrl> feedBase(const SettingsMap& settings, const QString& builtIn);
  const QStringList& acceptedInstallerNames() const { return options_.acceptedInstallerNames; }
  std::optional<UpdateCheckResult> storedAnswer(const SettingsMap& settings) const;

  QCoro::Task<bool> autoCheckEnabled();
  QCoro::Task<> setAutoCheck(bool on);
  QCoro::Task<> skipVersion(QString version);
  QCoro::Task<> resetSkippedVersion();
  QCoro::Task<std::optional<QDateTime>> lastCheckedAt();

  HttpClient& http() { return http_; }
  const QString& currentVersion() const { return options_.currentVersion; }
  InstallChannel channel() const { return options_.channel(); }
  std::chrono::milliseconds downloadTimeout() const { return options_.downloadTimeout; }

 private:
  QCoro::Task<> storeAnswer(const QString& latestVersion, const std::optional<UpdateAsset>& asset, const QString& notes);

  TrackedSettings& settings_;
  Options options_;
  HttpClient http_;
  bool checking_ = false;
};

// A stored `update_` text value; a value of another type counts as absent (and is logged).
QString storedUpdateText(const SettingsMap& settings, const char* key);

// "2026-12-31T09:50:14.123Z"
QString utcTimestamp(const QDateTime& time);

} // namespace corvane
