/*
 * Decides whether a newer version exists and remembers the answer in the settings. Unless forced,
 * a check first tries the stored answer; otherwise it reads latest.json from the feed, compares
 * the version meant for this install channel and picks an installer this platform accepts.
 * storeAnswer() writes the keys that storedAnswer() reads back, so the two must change together. A
 * feed that is too long, not JSON or without a version gives "not available" rather than an
 * exception. checkGuarded() keeps checks from overlapping through checking_; check() itself does
 * not look at that flag.
 */
#include "app/updates/update_checker.h"

#include "app/frame/time_text.h"
#include "app/log/log.h"
#include "app/startup/version_label.h"
#include "app/updates/versions.h"

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;
// 21,600,000 ms. An answer stored at 09:50 is reused up to and including 15:50.
constexpr qint64 kStoredAnswerLifetimeMs = 6LL * 60 * 60 * 1000;

std::optional<QString> nonEmpty(const QString& text) {
  return text.trimmed().isEmpty() ? std::nullopt : std::optional(text.trimmed());
}

UpdateCheckResult notAvailable(const QString& current, std::optional<QString> latest = std::nullopt) {
  UpdateCheckResult result;
  result.currentVersion = current;
  result.latestVersion = std::move(latest);
  return result;
}

// A missing value is written as JSON null, which replaces an older entry and which
// storedUpdateText() reads back as empty without a warning.
Json textOrNull(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? Json(value->toStdString()) : Json(nullptr);
}

} // namespace

// False when no update is available, because then there is nothing to install. A name or URL of
// only spaces counts as missing.
bool UpdateCheckResult::lacksInstaller() const {
  if (!available) return false;
  return !assetUrl || assetUrl->trimmed().isEmpty() || !assetName || assetName->trimmed().isEmpty();
}

QString storedUpdateText(const SettingsMap& settings, const char* key) {
  if (!settings.is_object() || !settings.contains(key)) return {};
  const Json& value = settings.at(key);
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (!value.is_null()) {
    // One damaged value must not stop every later check.
    Log::warn(QStringLiteral("[update] a stored value has the wrong type"), {IdLogField(QStringLiteral("key"), QLatin1String(key))});
  }
  return {};
}

QString utcTimestamp(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

UpdateChecker::Options UpdateChecker::defaultOptions() {
  Options options;
  options.currentVersion = PackageInfo::current().version;
  options.builtInFeedBase = QStringLiteral("https://downloads.corvane.app/updates/");
#ifdef Q_OS_WIN
  options.acceptedInstallerNames = {QStringLiteral("corvane-windows-setup.exe")};
#endif
  // No installer format is published for this platform yet: a newer version is announced with
  // the downloads page instead.
  options.channel = [] { return InstallChannel::current(); };
  options.now = [] { return QDateTime::currentDateTimeUtc(); };
  options.http.userAgent = "corvane-updater";
  options.http.connectTimeout = std::chrono::seconds(8);
  options.http.receiveTimeout = std::chrono::seconds(12);
  options.http.plainHttp = PlainHttp::never;
  options.downloadTimeout = std::chrono::seconds(30);
  return options;
}

// http_ is built from options_.http because the parameter has been moved from by then. This relies
// on options_ being declared before http_.
UpdateChecker::UpdateChecker(TrackedSettings& settings, Options options)
    : settings_(settings), options_(std::move(options)), http_(options_.http) {}

std::optional<QUrl> UpdateChecker::feedBase(const SettingsMap& settings, const QString& builtIn) {
  QString base = storedUpdateText(settings, "update_feed_url").trimmed();
  if (base.isEmpty()) base = builtIn;
  // Without the final slash, resolving would replace the last path segment: "/updates" with
  // "latest.json" gives "/latest.json", while "/updates/" gives "/updates/latest.json".
  if (!base.endsWith(u'/')) base += u'/';
  const QUrl url(base, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  return url;
}

// An empty optional means the feed has to be asked; a "not available" result is a real answer and
// ends the check.
std::optional<UpdateCheckResult> UpdateChecker::storedAnswer(const SettingsMap& settings) const {
  const QString current = options_.currentVersion.trimmed();
  const auto checkedAt = tryParseDateTime(storedUpdateText(settings, "update_last_checked_at"));
  if (!checkedAt) return std::nullopt;
  if (checkedAt->msecsTo(options_.now()) > kStoredAnswerLifetimeMs) return std::nullopt;
  const QString cached = storedUpdateText(settings, "update_cached_latest_version").trimmed();
  if (cached.isEmpty()) return std::nullopt;
  if (compareVersions(current, cached) >= 0) return notAvailable(current, cached);
  // Has to come before the installer test below: check() stores a skipped version without an
  // asset, so in the other order each automatic check would go back to the feed.
  if (storedUpdateText(settings, "update_skip_version").trimmed() == cached) return notAvailable(current, cached);
  const QString name = storedUpdateText(settings, "update_cached_asset_name").trimmed();
  const QString url = storedUpdateText(settings, "update_cached_asset_url").trimmed();
  // A stored version without an installer is not enough to answer from, for example after the skip
  // of such an entry was reset, so the feed is read again.
  if (name.isEmpty() || url.isEmpty()) return std::nullopt;

  UpdateCheckResult result;
  result.available = true;
  result.currentVersion = current;
  result.latestVersion = cached;
  // storeAnswer() leaves older notes in place when a new version has none, so they are used only
  // if they were stored for this very version.
  if (storedUpdateText(settings, "update_cached_notes_version").trimmed() == cached) {
    result.notesMarkdown = storedUpdateText(settings, "update_cached_notes_markdown");
  }
  result.assetName = name;
  result.assetUrl = url;
  result.sha256 = nonEmpty(storedUpdateText(settings, "update_cached_sha256"));
  return result;
}

QCoro::Task<UpdateCheckResult> UpdateChecker::checkGuarded(bool force) {
  if (checking_) {
    UpdateCheckResult busy;
    busy.alreadyRunning = true;
    co_return busy;
  }
  // Set before the first await, so that a second call made while this one is suspended sees it.
  // Both ways out clear it; if an exception left it set, each later call would be answered as
  // already running.
  checking_ = true;
  try {
    UpdateCheckResult result = co_await check(force);
    checking_ = false;
    co_return result;
  } catch (...) {
    checking_ = false;
    throw;
  }
}

QCoro::Task<UpdateCheckResult> UpdateChecker::check(bool force) {
  const QString current = options_.currentVersion.trimmed();
  const SettingsMap settings = co_await settings_.readSettingsTracked();
  // Forcing bypasses only the stored answer; a skipped version stays skipped in a forced check
  // too.
  if (!force) {
    if (auto stored = storedAnswer(settings)) co_return *stored;
  }
  const auto base = feedBase(settings, options_.builtInFeedBase);
  if (!base) co_return notAvailable(current);

  const QUrl feedUrl = base->resolved(QUrl(QStringLiteral("latest.json")));
  const HttpResponse response = co_await http_.get(feedUrl);
  if (response.body.size() > kMaxFeedBytes) {
    Log::error(QStringLiteral("[update] the manifest is longer than 1 MiB, the most that is read"),
               {UrlLogField(QStringLiteral("at"), feedUrl.toString())});
    co_return notAvailable(current);
  }
  Json document;
  try {
    document = parseFeedManifest(response.body);
  } catch (...) {
    Log::error(QStringLiteral("[update] the manifest is not JSON"), {UrlLogField(QStringLiteral("at"), feedUrl.toString())},
               std::current_exception());
    co_return notAvailable(current);
  }
  // Valid JSON may still be an array or a plain value, which holds no feed fields.
  if (!document.is_object()) co_return notAvailable(current);

  const UpdateFeed feed = parseUpdateFeed(document);
  const QString latest = feed.versionForChannel(options_.channel().id());
  if (latest.isEmpty()) co_return notAvailable(current);
  // Returns without storing anything, so the last check time moves only when the feed holds a
  // newer version, skipped or not.
  if (compareVersions(current, latest) >= 0) co_return notAvailable(current, latest);

  if (storedUpdateText(settings, "update_skip_version").trimmed() == latest) {
    const QString noNotes;
    co_await storeAnswer(latest, std::nullopt, noNotes);
    co_return notAvailable(current, latest);
  }

  QList<UpdateAsset> candidates;
  QStringList offered;
  for (const auto& asset : feed.assets) {
    // A relative asset URL is resolved against the feed base; an absolute one keeps its own host
    // and path.
    candidates.append({asset.name, base->resolved(QUrl(asset.url)).toString(), asset.sha256});
    offered << asset.name;
  }
  const auto chosen = chooseInstallerAsset(candidates, options_.acceptedInstallerNames);
  // The update still counts as available. The asset fields stay empty, so lacksInstaller() is true
  // and the user gets the information dialog.
  if (!chosen) {
    Log::warn(QStringLiteral("[update] no installer for this platform in the feed"),
              {IdLogField(QStringLiteral("version"), latest),
               IdListLogField(QStringLiteral("wanted"), options_.acceptedInstallerNames),
               IdListLogField(QStringLiteral("offered"), offered)});
  }
  // The notes describe feed.version. If the feed is at 1.5.0 but this channel is still offered
  // 1.4.2, they are dropped rather than shown for the wrong release.
  const QString notes = latest == feed.version ? feed.notes : QString();
  co_await storeAnswer(latest, chosen, notes);

  UpdateCheckResult result;
  result.available = true;
  result.currentVersion = current;
  result.latestVersion = latest;
  result.notesMarkdown = notes;
  if (chosen) {
    result.assetName = chosen->name;
    result.assetUrl = chosen->url;
    result.sha256 = nonEmpty(chosen->sha256);
  }
  result.feedBaseUrl = base->toString();
  co_return result;
}

QCoro::Task<> UpdateChecker::storeAnswer(const QString& latestVersion, const std::optional<UpdateAsset>& asset,
                                         const QString& notes) {
  // Only the update keys change: the writer applies this to the map as it is stored then.
  SettingsEdit edit = [checkedAt = utcTimestamp(options_.now()).toStdString(), latest = latestVersion.toStdString(),
                       name = textOrNull(asset ? std::optional(asset->name) : std::nullopt),
                       url = textOrNull(asset ? std::optional(asset->url) : std::nullopt),
                       sha = textOrNull(asset ? nonEmpty(asset->sha256) : std::nullopt),
                       notes = notes.trimmed().isEmpty() ? std::string() : notes.toStdString()](SettingsMap& map) {
    map["update_last_checked_at"] = checkedAt;
    map["update_cached_latest_version"] = latest;
    map["update_cached_asset_name"] = name;
    map["update_cached_asset_url"] = url;
    map["update_cached_sha256"] = sha;
    // With 1.4.0 notes stored and 1.5.0 arriving without any, both notes keys stay at 1.4.0, and
    // storedAnswer() ignores them because the versions differ.
    if (!notes.empty()) {
      map["update_cached_notes_version"] = latest;
      map["update_cached_notes_markdown"] = notes;
    }
  };
  co_await settings_.writeSettingsTracked(std::move(edit));
}

// A missing value or one that is not a boolean counts as on.
QCoro::Task<bool> UpdateChecker::autoCheckEnabled() {
  const SettingsMap settings = co_await settings_.readSettingsTracked();
  if (settings.is_object() && settings.contains("update_auto_check") && settings.at("update_auto_check").is_boolean()) {
    co_return settings.at("update_auto_check").get<bool>();
  }
  co_return true;
}

// Arguments are named locals: g++ 12 may destroy temporaries of a co_await expression twice.
QCoro::Task<> UpdateChecker::setAutoCheck(bool on) {
  QCoro::Task<> write = settings_.writeKeyTracked("update_auto_check", Json(on));
  co_await write;
}

// The skip is later matched as exact text, not by version order: skipping 1.5.0 does not hide
// 1.5.1.
QCoro::Task<> UpdateChecker::skipVersion(QString version) {
  QCoro::Task<> write = settings_.writeKeyTracked("update_skip_version", Json(version.toStdString()));
  co_await write;
}

QCoro::Task<> UpdateChecker::resetSkippedVersion() {
  // Erasing a key that is not there changes nothing, so resetting twice is harmless.
  SettingsEdit edit = [](SettingsMap& map) { map.erase("update_skip_version"); };
  co_await settings_.writeSettingsTracked(std::move(edit));
}

// Stored in UTC, returned in local time. A missing or unreadable timestamp gives an empty result,
// which the settings section shows as "never".
QCoro::Task<std::optional<QDateTime>> UpdateChecker::lastCheckedAt() {
  const SettingsMap settings = co_await settings_.readSettingsTracked();
  const auto parsed = tryParseDateTime(storedUpdateText(settings, "update_last_checked_at"));
  if (!parsed) co_return std::nullopt;
  co_return parsed->toLocalTime();
}

} // namespace corvane
