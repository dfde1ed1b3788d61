#include "app/home/map_sort_order.h"

#include <algorithm>

namespace corvane {

namespace {

// Newer first: negative when `a` is the later time.
int newerFirst(const QDateTime& a, const QDateTime& b) {
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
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
  if (a.lastOpened) return -1;
  if (b.lastOpened) return 1;
  return compareMapsByLastChanged(a, b);
}

int compareMapsByName(const schema::DbMap& a, const schema::DbMap& b) {
  const int byTitle = a.title.toLower().compare(b.title.toLower(), Qt::CaseSensitive);
  if (byTitle != 0) return byTitle < 0 ? -1 : 1;
  return compareMapsByLastChanged(a, b);
}

int compareMaps(MapSort sort, const schema::DbMap& a, const schema::DbMap& b) {
  switch (sort) {
    case MapSort::lastOpened: return compareMapsByLastOpened(a, b);
    case MapSort::lastChanged: return compareMapsByLastChanged(a, b);
    case MapSort::nameAsc: return compareMapsByName(a, b);
    case MapSort::nameDesc: return compareMapsByName(b, a);
  }
  return 0;
}

QList<schema::DbMap> sortedMaps(QList<schema::DbMap> maps, MapSort sort) {
  std::stable_sort(maps.begin(), maps.end(),
                   [sort](const schema::DbMap& a, const schema::DbMap& b) { return compareMaps(sort, a, b) < 0; });
  return maps;
}

} // namespace corvane
