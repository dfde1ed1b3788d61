#pragma once

#include "settings/map_sort_notifier.h"
#include "storage/schema/row_records.h"

#include <QList>
#include <QString>

#include <array>

namespace corvane {

// The sorts in the order the sort control lists them.
inline constexpr std::array<MapSort, 4> kMapSorts{MapSort::lastOpened, MapSort::lastChanged, MapSort::nameAsc,
                                                  MapSort::nameDesc};

// "Last opened", "Last changed", "Name A–Z", "Name Z–A" (en dashes).
QString mapSortLabel(MapSort sort);

// Negative when `a` is listed before `b`, positive when after, zero when the compared fields tie.
// Most recently changed first.
int compareMapsByLastChanged(const schema::DbMap& a, const schema::DbMap& b);
// Most recently opened first; every opened map before every never-opened one; ties and
// never-opened maps by last change.
int compareMapsByLastOpened(const schema::DbMap& a, const schema::DbMap& b);
// Lower-cased titles by their UTF-16 codes; equal titles by last change.
int compareMapsByName(const schema::DbMap& a, const schema::DbMap& b);
// The comparator of `sort`; Name Z–A is the exact reverse of Name A–Z, ties included.
int compareMaps(MapSort sort, const schema::DbMap& a, const schema::DbMap& b);

// A new list with the rows of `maps` in the order of `sort`; `maps` is not changed.
QList<schema::DbMap> sortedMaps(QList<schema::DbMap> maps, MapSort sort);

} // namespace corvane
