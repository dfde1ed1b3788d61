/*
 * Turns the outcome of a fitting attempt into a change of one model's entry in the context limit
 * store. The three recording functions read the entry from the working map, or start from an empty
 * one, and return early when the attempt teaches nothing, so no needless publish and save follows.
 * allowReprobe writes the working map alone, so the published limits keep the ceiling until a
 * later commit.
 */
#include "ai/providers/limits/context_fitting.h"

#include "ai/providers/limits/context_limit_store.h"
#include "app/log/log.h"

#include <algorithm>

namespace corvane {

namespace {

// Also the floor of both lowered values, so a small refused window cannot push a limit to zero or
// below.
constexpr qint64 step = 4096;

IdLogField keyField(const QString& key) { return IdLogField(QStringLiteral("key"), key); }

// Commits `limit` under `key` in a copy of the working map.
void commitEntry(ContextLimitStore& store, const QString& key, const ContextLimit& limit) {
  ContextLimitStore::Limits limits = store.working();
  limits.insert(key, limit);
  store.commit(std::move(limits));
}

// An unset limit counts as unbounded, so it is not below any window.
bool below(const std::optional<qint64>& value, qint64 window) { return value && *value < window; }

} // namespace

void recordProven(ContextLimitStore& store, const QString& key, qint64 window) {
  ContextLimit limit = store.entryFor(key).value_or(ContextLimit{});
  // With proven 16384 and ceiling 8192, a working window of 12288 gets past this test, because it
  // contradicts the ceiling: proven stays 16384 and the ceiling becomes 12288.
  if (limit.proven.value_or(0) >= window && !below(limit.ceiling, window) && !below(limit.affordable, window)) return;
  limit.proven = std::max(limit.proven.value_or(0), window);
  if (below(limit.ceiling, window)) limit.ceiling = window;
  if (below(limit.affordable, window)) limit.affordable = window;
  Log::debug(QStringLiteral("[fit] window proven"), {keyField(key), CountLogField(QStringLiteral("window"), window)});
  commitEntry(store, key, limit);
}

void lowerCeiling(ContextLimitStore& store, const QString& key, qint64 window) {
  ContextLimit limit = store.entryFor(key).value_or(ContextLimit{});
  // A refused 16384 gives 12288; a refused 6000 would give 1904 and is raised to 4096.
  const qint64 ceiling = std::max(window - step, step);
  if (limit.ceiling && *limit.ceiling <= ceiling) return;
  limit.ceiling = ceiling;
  Log::debug(QStringLiteral("[fit] ceiling lowered"),
             {keyField(key), CountLogField(QStringLiteral("to"), ceiling), CountLogField(QStringLiteral("after"), window)});
  commitEntry(store, key, limit);
}

void lowerAffordable(ContextLimitStore& store, const QString& key, qint64 window, std::optional<qint64> retryAt) {
  ContextLimit limit = store.entryFor(key).value_or(ContextLimit{});
  // The floor holds for retryAt too: a retryAt of 2048 is stored as 4096.
  const qint64 affordable = std::max(retryAt.value_or(window - step), step);
  if (limit.affordable && *limit.affordable <= affordable) return;
  limit.affordable = affordable;
  Log::debug(QStringLiteral("[fit] affordable lowered"),
             {keyField(key), CountLogField(QStringLiteral("to"), affordable), CountLogField(QStringLiteral("after"), window)});
  commitEntry(store, key, limit);
}

bool allowReprobe(ContextLimitStore& store, const QString& key) {
  // The one grant is spent even when there is no ceiling to set aside, so a ceiling learned later
  // in the run is not re-probed.
  if (!store.markReprobed(key)) return false;
  const auto limit = store.entryFor(key);
  if (!limit || !limit->ceiling) return true;
  ContextLimitStore::Limits limits = store.working();
  limits[key].ceiling.reset();
  store.setWorking(std::move(limits));
  Log::debug(QStringLiteral("[fit] re-probing above the learned ceiling"), {keyField(key)});
  return true;
}

} // namespace corvane
