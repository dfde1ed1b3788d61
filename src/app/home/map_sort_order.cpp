/*
 * Orders maps with three-way comparators that fall back on one another: equal opened times and
 * equal titles are both decided by the last change. compareMaps picks the comparator of a sort,
 * and sortedMaps uses it for the two time sorts. The name sorts take a path of their own, with
 * titles lowered beforehand but the same comparison behind it. Both paths sort stably, so maps
 * that tie on every compared field keep the order they came in.
 */
#include "app/home/map_sort_order.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// Newer first: negative when `a` is the later time.
int newerFirst(const QDateTime& a, const QDateTime& b) {
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

// Titles already lower-cased, then the last change.
int compareLoweredTitles(const QString& loweredA, const QString& loweredB, const schema::DbMap& a, const schema::DbMap& b) {
  const int byTitle = loweredA.compare(loweredB, Qt::CaseSensitive);
  // QString::compare promises only the sign of its result, so it is reduced to -1 or 1 here.
  if (byTitle != 0) return byTitle < 0 ? -1 : 1;
  return compareMapsByLastChanged(a, b);
}

} // namespace

QString mapSortLabel(MapSort sort) {
  switch (sort) {
    case MapSort::lastOpened: return QStringLiteral("Last opened");
    case MapSort::lastChanged: return QStringLiteral("Last changed");
    case MapSort::nameAsc: return QStringLiteral("Name A\u2013Z");
    case MapSort::nameDesc: return QStringLiteral("Name Z\u2013A");
  }
  return {};
}

int compareMapsByLastChanged(const schema::DbMap& a, const schema::DbMap& b) {
  return newerFirst(a.modifiedAt, b.modifiedAt);
}

int compareMapsByLastOpened(const schema::DbMap& a, const schema::DbMap& b) {
  if (a.lastOpened && b.lastOpened) {
    const int byOpened = newerFirst(*a.lastOpened, *b.lastOpened);
    return byOpened != 0 ? byOpened : compareMapsByLastChanged(a, b);
  }
  // At most one of the two has an opened time from here on, and that one goes first.
  if (a.lastOpened) return -1;
  if (b.lastOpened) return 1;
  return compareMapsByLastChanged(a, b);
}

int compareMapsByName(const schema::DbMap& a, const schema::DbMap& b) {
  return compareLoweredTitles(a.title.toLower(), b.title.toLower(), a, b);
}

int compareMaps(MapSort sort, const schema::DbMap& a, const schema::DbMap& b) {
  switch (sort) {
    case MapSort::lastOpened: return compareMapsByLastOpened(a, b);
    case MapSort::lastChanged: return compareMapsByLastChanged(a, b);
    case MapSort::nameAsc: return compareMapsByName(a, b);
    // Swapping the arguments turns the tie-break round too: of two maps with equal titles, the one
    // changed earlier comes first.
    case MapSort::nameDesc: return compareMapsByName(b, a);
  }
  return 0;
}

QList<schema::DbMap> sortedMaps(QList<schema::DbMap> maps, MapSort sort) {
  if (sort == MapSort::nameAsc || sort == MapSort::nameDesc) {
    // Each title is lower-cased once, not twice in every one of the n log n comparisons.
    struct Keyed {
      QString lowered;
      schema::DbMap map;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(maps.size()));
    // A braced list is evaluated from left to right, so the title is read before the map is moved
    // out.
    for (auto& map : maps) keyed.push_back({map.title.toLower(), std::move(map)});
    const bool ascending = sort == MapSort::nameAsc;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
      return (ascending ? compareLoweredTitles(a.lowered, b.lowered, a.map, b.map)
                        : compareLoweredTitles(b.lowered, a.lowered, b.map, a.map)) < 0;
    });
    QList<schema::DbMap> sorted;
    sorted.reserve(maps.size());
    for (auto& entry : keyed) sorted.append(std::move(entry.map));
    return sorted;
  }
  std::stable_sort(maps.begin(), maps.end(),
                   [sort](const schema::DbMap& a, const schema::DbMap& b) { return compareMaps(sort, a, b) < 0; });
  return maps;
}

} // namespace corvane
