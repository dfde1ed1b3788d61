/*
 * Checks the order of each map sort, the comparators behind it, the sort labels and the date line
 * under a map. Maps are built in memory by row, sorted and reduced to their ids for comparison.
 * The date tests pass in the locale, so they don't depend on the machine's language.
 */
#include "app/home/map_list_model.h"
#include "app/home/map_sort_order.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Builds a map with the fields that sorting and date text look at. Without `opened` the opening
// time stays unset, which means never opened and is not the same as time 0.
schema::DbMap row(const QString& id, const QString& title, qint64 changed, std::optional<qint64> opened = std::nullopt) {
  schema::DbMap map;
  map.id = id;
  map.title = title;
  map.sourceFormat = QStringLiteral("native");
  map.modifiedAt = QDateTime::fromSecsSinceEpoch(changed, Qt::UTC);
  if (opened) map.lastOpened = QDateTime::fromSecsSinceEpoch(*opened, Qt::UTC);
  return map;
}

QStringList idsOf(const QList<schema::DbMap>& maps) {
  QStringList ids;
  for (const auto& map : maps) ids << map.id;
  return ids;
}

TEST(MapSortOrder, EachSortListsTheMapsInItsOrder) {
  struct Case {
    const char* what;
    QList<schema::DbMap> maps;
    MapSort sort;
    QStringList expected;
  };
  // Ties are where these cases matter. In the second, c was opened at 800 and leads although it
  // changed at 1; a and b share 500, so the change times 200 and 100 put b first. Z–A is the full
  // reverse of A–Z, which is why equal titles turn to older first. In the last case é is U+00E9,
  // above z at U+007A, so zebra comes first.
  const Case cases[] = {
      {"an opened map before never-opened ones, those by newest change",
       {row("old", "x", 100), row("opened", "x", 50, 900), row("new", "x", 300)}, MapSort::lastOpened,
       {"opened", "new", "old"}},
      {"opened maps newest first, equal opening times by change",
       {row("a", "x", 100, 500), row("b", "x", 200, 500), row("c", "x", 1, 800)}, MapSort::lastOpened, {"c", "b", "a"}},
      {"last changed ignores openings", {row("a", "x", 100, 900), row("b", "x", 200)}, MapSort::lastChanged, {"b", "a"}},
      {"case is ignored", {row("B", "Banana", 1), row("a", "apple", 1)}, MapSort::nameAsc, {"a", "B"}},
      {"Z–A reverses", {row("a", "apple", 1), row("B", "Banana", 1)}, MapSort::nameDesc, {"B", "a"}},
      {"equal titles: newer first under A–Z", {row("old", "Plan", 100), row("new", "plan", 200)}, MapSort::nameAsc,
       {"new", "old"}},
      {"equal titles: older first under Z–A", {row("new", "Plan", 200), row("old", "plan", 100)}, MapSort::nameDesc,
       {"old", "new"}},
      {"titles by character codes, not the locale", {row("u", "\u00e9clair", 1), row("z", "zebra", 1)}, MapSort::nameAsc,
       {"z", "u"}},
  };
  for (const Case& c : cases) {
    const QList<schema::DbMap> source = c.maps;
    EXPECT_EQ(idsOf(sortedMaps(source, c.sort)), c.expected) << c.what;
    EXPECT_EQ(idsOf(source), idsOf(c.maps)) << "the source list is not changed";
  }
}

TEST(MapSortOrder, ComparatorsAreSymmetricAndTiesAreZero) {
  const auto a = row("a", "Same", 100);
  const auto b = row("b", "same", 100);
  // The ids and the letter case differ, yet each sort must call this a tie: ids are no
  // tie-breaker.
  for (MapSort sort : kMapSorts) EXPECT_EQ(compareMaps(sort, a, b), 0) << enumName(sort).toStdString();
  // Opened at 5 and changed at 1, it still goes before a map changed at 100 but never opened.
  // Negative means the first argument is listed first, and swapping the two must turn the sign.
  const auto opened = row("o", "x", 1, 5);
  EXPECT_LT(compareMapsByLastOpened(opened, a), 0);
  EXPECT_GT(compareMapsByLastOpened(a, opened), 0);
}

TEST(MapSortOrder, LabelsUseEnDashes) {
  EXPECT_EQ(mapSortLabel(MapSort::nameAsc), QString::fromUtf8("Name A–Z"));
  EXPECT_EQ(mapSortLabel(MapSort::nameDesc), QString::fromUtf8("Name Z–A"));
  EXPECT_EQ(mapSortLabel(MapSort::lastOpened), "Last opened");
}

TEST(MapDateText, OpenedOnlyUnderLastOpenedForAnOpenedMap) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const auto opened = row("o", "x", 1'700'000'000, 1'710'000'000);
  const auto never = row("n", "x", 1'700'000'000);
  // The expected date is worked out in local time, so the test holds in any time zone.
  const QString changed = QStringLiteral("Changed ") +
                          english.toString(QDateTime::fromSecsSinceEpoch(1'700'000'000).date(), QStringLiteral("MMM d, yyyy"));
  EXPECT_TRUE(mapDateText(opened, MapSort::lastOpened, english).startsWith("Opened "));
  EXPECT_EQ(mapDateText(never, MapSort::lastOpened, english), changed);
  // Under the other sorts even an opened map shows its change date.
  for (MapSort sort : {MapSort::lastChanged, MapSort::nameAsc, MapSort::nameDesc}) {
    EXPECT_EQ(mapDateText(opened, sort, english), changed);
  }
  const QLocale german(QLocale::German, QLocale::Germany);
  // This time falls in the middle of November 2023, so the year is the same in each time zone, and
  // the test needs no German month name.
  EXPECT_TRUE(mapDateText(never, MapSort::lastChanged, german).endsWith(" 2023")) << mapDateText(never, MapSort::lastChanged, german).toStdString();
}

} // namespace
} // namespace corvane
