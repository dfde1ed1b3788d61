/*
 * Holds small records for each map and announces their changes by map id. A change is stored
 * before changed() is emitted, so a watcher called directly already reads the new state. The sheet
 * summaries are a cache over the per-map summaries and are dropped whenever the map's own summary
 * changes.
 */
#include "analysis/runs/actions/action_state.h"

#include "analysis/runs/journal/analysis_providers.h"
#include "storage/store/session/database_instance.h"

namespace corvane {

void ActionStopTokens::set(const QString& mapId, std::shared_ptr<CancelToken> token) {
  // Passes the token's stop on to the slot's watchers, though the slot itself still holds the
  // token.
  if (token) connect(token.get(), &CancelToken::cancelled, this, [this, mapId] { emit changed(mapId); });
  tokens_.insert(mapId, std::move(token));
  emit changed(mapId);
}

void ActionStopTokens::clear(const QString& mapId) {
  // Taken out before the signal, so a watcher that asks for the token finds none. The local
  // pointer keeps it alive for the disconnect.
  const std::shared_ptr<CancelToken> held = tokens_.take(mapId);
  if (!held) return;
  disconnect(held.get(), nullptr, this, nullptr);
  emit changed(mapId);
}

void AnalysisPanelRequests::raise(const QString& mapId) {
  counts_[mapId] += 1;
  emit changed(mapId);
}

std::optional<QString> ProjectFolderOfMap::folder(const QString& mapId) const {
  if (const auto found = folders_.constFind(mapId); found != folders_.constEnd()) return *found;
  return std::nullopt;
}

void ProjectFolderOfMap::set(const QString& mapId, const QString& folder) {
  // value() gives an empty string for an unknown map too; contains() tells the two apart, so a
  // first empty folder is still stored and announced.
  if (folders_.value(mapId) == folder && folders_.contains(mapId)) return;
  folders_.insert(mapId, folder);
  emit changed(mapId);
}

SheetRunSummaryProvider::SheetRunSummaryProvider(AppDatabase& database, CurrentAnalysis& current, RunSummaryProvider& maps,
                                                 QObject* parent)
    : QObject(parent), database_(database), current_(current), maps_(maps) {
  connect(&maps_, &MapReadingNotifier::changed, this, &SheetRunSummaryProvider::forgetMap);
}

std::optional<AnalysisRunSummary> SheetRunSummaryProvider::value(const QString& mapId, const std::optional<QString>& sheetId) {
  std::optional<AnalysisRunSummary> latest = maps_.value(mapId);
  // The map's latest run answers when no sheet is asked for or it is on that sheet; a map with no
  // summary gives none without a read.
  if (!sheetId || !latest || latest->run.sheetId == sheetId) return latest;
  const QPair<QString, QString> key(mapId, *sheetId);
  // A cached none is an answer as well: a sheet without a run is not read again until forgetMap.
  if (const auto cached = values_.constFind(key); cached != values_.constEnd()) return *cached;
  try {
    std::optional<AnalysisRunSummary> read = readRunSummary(database_, current_, mapId, sheetId);
    // Reached only after a read that did not throw, so a closed database leaves nothing in the
    // cache and the next call tries again.
    values_.insert(key, read);
    return read;
  } catch (const DatabaseClosedError&) {
    return std::nullopt;
  }
}

void SheetRunSummaryProvider::forgetMap(const QString& mapId) {
  // Drops every sheet of the map before the signal; a watcher that reads at once would otherwise
  // get the old summary. erase() returns the next entry, so the loop advances only when it keeps
  // one.
  for (auto it = values_.begin(); it != values_.end();) it = it.key().first == mapId ? values_.erase(it) : std::next(it);
  emit changed(mapId);
}

} // namespace corvane
