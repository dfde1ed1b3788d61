/*
 * Answers from two caches keyed by map and node, filling them on demand from the database and
 * emptying both when the table watch calls back.
 */
#include "storage/store/maps/ai_contributions_provider.h"

#include "storage/store/app_database.h"

namespace corvane {

template <class T, class Read>
T AiContributionsProvider::cachedRead(QHash<NodeKey, T>& cache, const NodeKey& key, Read&& read) {
  // Presence of the key decides, so a stored false or empty list is a hit and is not read again.
  if (const auto cached = cache.constFind(key); cached != cache.constEnd()) return *cached;
  T value = read();
  watch_.watchOpenConnection();
  cache.insert(key, value);
  return value;
}

// The watch is declared after the caches and so is destroyed before them, which matters because
// its callback clears both.
AiContributionsProvider::AiContributionsProvider(AppDatabase& database, QObject* parent)
    : QObject(parent),
      database_(database),
      watch_(database, {QStringLiteral("ai_contributions")}, this, [this] { invalidate(); }) {}

QList<schema::DbAiContribution> AiContributionsProvider::contributions(const QString& mapId, const QString& nodeId) {
  return cachedRead(contributions_, {mapId, nodeId}, [&] { return database_.aiContributionsOfNode(mapId, nodeId); });
}

bool AiContributionsProvider::hasContributions(const QString& mapId, const QString& nodeId) {
  return cachedRead(hasContributions_, {mapId, nodeId}, [&] { return database_.nodeHasAiContributions(mapId, nodeId); });
}

void AiContributionsProvider::invalidate() {
  // Both caches are emptied before the signal, so a slot that asks again at once reads the
  // database and not the old value.
  contributions_.clear();
  hasContributions_.clear();
  emit changed();
}

} // namespace corvane
