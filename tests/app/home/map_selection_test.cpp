/*
 * Checks the rules of map selection and of row clicks as plain values, without any widget.
 * Selection tests run operations on a new MapSelection and compare both its selected set and its
 * anchor, the map a later range starts from. Operations that need the display order are given the
 * listed ids by the caller, as the selection holds none itself. The click tests map platform, mode
 * and modifier keys to one action.
 */
#include "app/home/map_selection.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QList<QString> kListed{"m1", "m2", "m3", "m4", "m5", "m6"};

// set({}) gives an empty set, which stands for selection mode with nothing picked.
QSet<QString> set(std::initializer_list<const char*> ids) {
  QSet<QString> result;
  for (const char* id : ids) result.insert(QString::fromLatin1(id));
  return result;
}

TEST(MapSelection, OperationsFollowTheirRules) {
  struct Case {
    const char* what;
    std::function<void(MapSelection&)> run;
    // No value means selection mode is off, which is not the same as an empty set.
    std::optional<QSet<QString>> selected;
    std::optional<QString> anchor;
  };
  const Case cases[] = {
      {"enter with a map", [](MapSelection& s) { s.enterSelection(QStringLiteral("m2")); }, set({"m2"}), "m2"},
      {"enter with nothing", [](MapSelection& s) { s.enterSelection(); }, set({}), std::nullopt},
      {"toggle outside the mode does nothing", [](MapSelection& s) { s.toggleSelection("m1"); }, std::nullopt, std::nullopt},
      {"toggle adds and removes, moving the anchor",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m1"));
         s.toggleSelection("m3");
         // The last toggle removes m1 but still moves the anchor to it, so an anchor need not be
         // selected.
         s.toggleSelection("m1");
       },
       set({"m3"}), "m1"},
      {"shift from the 2nd to the 5th keeps earlier picks",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m6"));
         // The anchor is now m2, so the range adds m2 to m5 while the earlier m6 stays, five maps
         // in all.
         s.toggleSelection("m2");
         s.selectRange("m5", kListed);
       },
       set({"m2", "m3", "m4", "m5", "m6"}), "m5"},
      {"a second shift inside the range adds nothing and moves the anchor",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m2"));
         s.selectRange("m5", kListed);
         // The anchor is m5 by now, so this range runs backwards over m5, m4 and m3, all already
         // selected.
         s.selectRange("m3", kListed);
       },
       set({"m2", "m3", "m4", "m5"}), "m3"},
      {"shift without an anchor toggles",
       [](MapSelection& s) {
         s.enterSelection();
         s.selectRange("m4", kListed);
       },
       set({"m4"}), "m4"},
      {"shift from an anchor no longer listed toggles",
       [](MapSelection& s) {
         // This id is not in the list, so there is no position to start a range from. It stays
         // selected all the same.
         s.enterSelection(QStringLiteral("gone"));
         s.selectRange("m2", kListed);
       },
       set({"gone", "m2"}), "m2"},
      {"shift outside the mode does nothing", [](MapSelection& s) { s.selectRange("m2", kListed); }, std::nullopt,
       std::nullopt},
      {"select all keeps the anchor",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m1"));
         s.selectAll(kListed);
       },
       QSet<QString>(kListed.begin(), kListed.end()), "m1"},
      {"deselect all stays in the mode",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m1"));
         s.deselectAll();
       },
       set({}), "m1"},
      {"clear ends the mode and keeps the anchor",
       [](MapSelection& s) {
         s.enterSelection(QStringLiteral("m1"));
         // The anchor outlives the mode, while the selected set loses its value.
         s.clearSelection();
       },
       std::nullopt, "m1"},
  };
  for (const Case& c : cases) {
    // A new selection for each case, so no anchor carries over.
    MapSelection selection;
    c.run(selection);
    EXPECT_EQ(selection.selected, c.selected) << c.what;
    EXPECT_EQ(selection.anchor, c.anchor) << c.what;
  }
}

TEST(MapSelection, AllSelectedNeedsAListedMapAndEveryOne) {
  MapSelection selection;
  selection.enterSelection();
  // Without listed maps the answer is no, although nothing is left unselected.
  EXPECT_FALSE(selection.allSelected({}));
  selection.selectAll(kListed);
  EXPECT_TRUE(selection.allSelected(kListed));
  selection.toggleSelection("m3");
  EXPECT_FALSE(selection.allSelected(kListed));
  selection.toggleSelection("m3");
  selection.toggleSelection("extra");  // not listed, not pruned
  EXPECT_TRUE(selection.allSelected(kListed));
  // Six listed maps and the extra one. The ordered result leaves the extra out, because it walks
  // the listed ids.
  EXPECT_EQ(selection.count(), 7);
  EXPECT_EQ(selection.selectedInOrder(kListed), kListed);
}

TEST(RowClick, ModifiersCountOnlyOnDesktops) {
  struct Case {
    bool desktop;
    bool selecting;
    // Written as shift, then control. Shift wins when both are held in selection mode. Outside the
    // mode there is no range to extend, so shift just enters it, and off the desktop both keys are
    // ignored.
    ClickModifiers modifiers;
    RowClickAction expected;
  };
  const Case cases[] = {
      {true, false, {}, RowClickAction::open},
      {true, true, {}, RowClickAction::toggle},
      {true, false, {false, true}, RowClickAction::enterSelection},
      {true, false, {true, false}, RowClickAction::enterSelection},
      {true, true, {true, false}, RowClickAction::rangeSelect},
      {true, true, {true, true}, RowClickAction::rangeSelect},
      {true, true, {false, true}, RowClickAction::toggle},
      {false, false, {true, true}, RowClickAction::open},
      {false, true, {true, false}, RowClickAction::toggle},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rowClickAction(c.desktop, c.selecting, c.modifiers), c.expected)
        << c.desktop << c.selecting << c.modifiers.shift << c.modifiers.control;
  }
}

} // namespace
} // namespace corvane
