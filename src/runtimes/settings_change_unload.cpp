/*
 * Unloads models that a saved settings change has left in a local runtime. A save runs two steps
 * in order: the model on record as last loaded is released first, then the model the old settings
 * named. Both steps compare their candidate with the model remembered as unloaded last, which
 * keeps the second from repeating the first. The decisions sit in plain functions, so the
 * coroutines are left with awaiting, remembering and logging.
 */
#include "runtimes/settings_change_unload.h"

#include "ai/providers/provider_catalogue.h"
#include "ai/providers/request_paths.h"
#include "app/log/log.h"
#include "runtimes/model_unload.h"

namespace corvane::runtimes {

namespace {

// Lower-cased after normalising, so endpoints that differ only in letter case compare equal.
QString comparableEndpoint(const QString& endpoint) { return normalizeBaseUrl(endpoint).toLower(); }

bool sameModel(const StaleLoadedModel& a, const StaleLoadedModel& b) {
  return a.runtimeId == b.runtimeId && a.model == b.model && comparableEndpoint(a.endpoint) == comparableEndpoint(b.endpoint);
}

// An empty `alive` callback counts as a living session.
bool alive(const UnloadMemory& memory) { return !memory.alive || memory.alive(); }

// Outside the coroutines: g++ 12 cannot keep a braced list of log fields in a coroutine frame.
void logLastLoaded(const std::optional<StaleLoadedModel>& record) {
  if (record) Log::debug(QStringLiteral("[unload] last loaded"), {IdLogField(QStringLiteral("model"), record->model)});
  else Log::debug(QStringLiteral("[unload] last loaded"), {FlagLogField(QStringLiteral("recorded"), false)});
}

void logNothingStale(const AiSettings& old, const AiSettings& saved) {
  Log::debug(QStringLiteral("[unload] nothing stale"),
             {IdLogField(QStringLiteral("was"), old.providerId), IdLogField(QStringLiteral("wasModel"), old.model),
              UrlLogField(QStringLiteral("wasAt"), old.baseUrl), IdLogField(QStringLiteral("now"), saved.providerId),
              IdLogField(QStringLiteral("nowModel"), saved.model), UrlLogField(QStringLiteral("nowAt"), saved.baseUrl)});
}

} // namespace

std::optional<StaleLoadedModel> clearIfCurrent(const std::optional<StaleLoadedModel>& record, const AiSettings& settings) {
  if (!record) return std::nullopt;
  // The settings' model is trimmed first, so blanks around an unchanged name do not make the
  // record look stale.
  if (sameModel(*record, {settings.providerId, settings.baseUrl, settings.model.trimmed()})) return std::nullopt;
  return record;
}

bool isLastUnloaded(const std::optional<StaleLoadedModel>& lastUnloaded, const StaleLoadedModel& record) {
  return lastUnloaded && sameModel(*lastUnloaded, record);
}

std::optional<StaleLoadedModel> staleLoadedModelAfterChange(const AiSettings& old, const AiSettings& next) {
  const QString model = old.model.trimmed();
  const QString endpoint = old.baseUrl.trimmed();
  if (!old.loaded || !isLocalRuntime(old.providerId) || model.isEmpty() || endpoint.isEmpty()) return std::nullopt;
  const StaleLoadedModel stale{old.providerId, endpoint, model};
  // Going from model "a" to "b" at the same endpoint yields "a"; a save that touches neither
  // runtime, endpoint nor model yields none.
  if (sameModel(stale, {next.providerId, next.baseUrl, next.model.trimmed()})) return std::nullopt;
  return stale;
}

QCoro::Task<> SettingsChangeUnload::unloadAfterSettingsSave(AiSettings old, AiSettings saved, UnloadMemory memory) {
  // Awaited to its end before the second step starts, because it may remember a model that the
  // second step must then skip.
  QCoro::Task<> releasing = releaseLastLoaded(saved, memory);
  co_await releasing;
  QCoro::Task<> unloading = unloadStaleModelAfterChange(std::move(old), std::move(saved), std::move(memory));
  co_await unloading;
}

QCoro::Task<> SettingsChangeUnload::releaseLastLoaded(AiSettings saved, UnloadMemory memory) {
  if (!alive(memory)) co_return;
  const std::optional<StaleLoadedModel> record = clearIfCurrent(lastLoaded_.value(), saved);
  if (!record) {
    logLastLoaded(lastLoaded_.value());
    co_return;
  }
  // This model was already unloaded last, so its record is dropped without asking the runtime
  // again.
  if (isLastUnloaded(memory.lastUnloaded(), *record)) {
    lastLoaded_.set(std::nullopt);
    co_return;
  }
  // Noted before the await, so it stands whatever the unload returns, and
  // unloadStaleModelAfterChange skips the same model.
  memory.rememberUnloaded(*record);
  QCoro::Task<bool> unloading = unloader_.runModelUnload(record->endpoint, record->model, record->runtimeId);
  const bool freed = co_await unloading;
  // A request made meanwhile may have put another model there: only this one is forgotten.
  if (freed && alive(memory) && lastLoaded_.value() == record) lastLoaded_.set(std::nullopt);
}

QCoro::Task<> SettingsChangeUnload::unloadStaleModelAfterChange(AiSettings old, AiSettings saved, UnloadMemory memory) {
  if (!alive(memory)) co_return;
  const std::optional<StaleLoadedModel> stale = staleLoadedModelAfterChange(old, saved);
  if (!stale) {
    logNothingStale(old, saved);
    co_return;
  }
  // releaseLastLoaded may have unloaded this very model a moment ago, in the same save.
  if (isLastUnloaded(memory.lastUnloaded(), *stale)) co_return;
  memory.rememberUnloaded(*stale);
  QCoro::Task<bool> unloading = unloader_.runModelUnload(stale->endpoint, stale->model, stale->runtimeId);
  // The result is not needed: this step has no record to clear.
  co_await unloading;
}

} // namespace corvane::runtimes
