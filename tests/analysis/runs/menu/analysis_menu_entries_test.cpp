/*
 * Checks the entries of the analysis menu as a function of its state: which there are, and the
 * reason given for one that can't be used. Small builders make a state from a run's standing, from
 * whether the map's engine is held and from the lenses that have a sheet. An empty reason means
 * that the entry can be used, and the tests compare the reasons by position, so the order of the
 * entries matters throughout.
 */
#include "analysis/runs/menu/analysis_menu_entries.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using S = AnalysisRunStanding;

const QString kGoing = QStringLiteral("The analysis is still going.");
const QString kMapInfo =
    QStringLiteral("Only an analysis that stopped short has a panel to bring back. Map info says how this one ended.");

MapAnalysisOverview overviewWith(QHash<QString, AnalysisLens> lensBySheet) {
  MapAnalysisOverview overview;
  overview.mapId = QStringLiteral("m");
  overview.lensBySheet = std::move(lensBySheet);
  // Read from the member, as the parameter has been moved from by now. Each sheet given thereby
  // counts as live.
  overview.liveSheets = overview.lensBySheet.keys();
  return overview;
}

// Without a standing the summary stays unset, which is not the same as a summary of a finished
// run. The default is one architecture sheet, so other lenses remain to be analysed.
AnalysisMenuState stateOf(std::optional<S> standing, bool held = false,
                          QHash<QString, AnalysisLens> lenses = {{QStringLiteral("s1"), AnalysisLens::architecture}}) {
  AnalysisMenuState state;
  state.overview = overviewWith(std::move(lenses));
  if (standing) {
    AnalysisRunSummary summary;
    summary.standing = *standing;
    state.summary = summary;
  }
  state.engineOfMapHeld = held;
  return state;
}

QStringList reasonsOf(const AnalysisMenuState& state) {
  QStringList reasons;
  for (const AnalysisMenuEntry& entry : analysisMenuEntries(state)) reasons.append(entry.reason);
  return reasons;
}

TEST(AnalysisMenuEntries, AMapNeverAnalysedHasNoEntries) {
  // A default state holds no overview, and that alone gives an empty menu rather than six disabled
  // entries.
  EXPECT_TRUE(analysisMenuEntries(AnalysisMenuState{}).isEmpty());
}

TEST(AnalysisMenuEntries, SixEntriesInOrderWithTheirLabelsAndTheOneDescription) {
  const QList<AnalysisMenuEntry> entries = analysisMenuEntries(stateOf(S::interrupted));
  // Fatal on a wrong size, since the loop below indexes six entries.
  ASSERT_EQ(entries.size(), 6);
  const QStringList ids{QStringLiteral("mi_reanalyse"),         QStringLiteral("mi_reanalyse_everything"),
                        QStringLiteral("mi_analyse_another_lens"), QStringLiteral("mi_resume_analysis"),
                        QStringLiteral("mi_revert_analysis"),   QStringLiteral("mi_show_analysis_panel")};
  const QStringList labels{QStringLiteral("Re-analyse project"), QStringLiteral("Re-analyse everything"),
                           QStringLiteral("Analyse another lens…"), QStringLiteral("Resume"),
                           QStringLiteral("Revert this analysis run"), QStringLiteral("Show the analysis panel")};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(entries[i].id, ids[i]);
    EXPECT_EQ(entries[i].label, labels[i]);
    // Just the second entry, index 1, has a description.
    EXPECT_EQ(entries[i].description.isEmpty(), i != 1) << i;
  }
  EXPECT_EQ(entries[1].description, QStringLiteral("Asks about every node again, changed or not."));
  // An interrupted run of another map's engine: everything can be done.
  EXPECT_EQ(reasonsOf(stateOf(S::interrupted)), QStringList(6, QString()));
}

// The reasons follow the menu: re-analyse, everything, another lens, resume, revert, panel. A
// going run blocks all six, the last two with reasons of their own. Once a run has ended, the
// standing decides on resume, revert and panel, and a held engine changes the panel's reason: a
// finished run says "already showing" when held and points to the map info when not.
TEST(AnalysisMenuEntries, ReasonsPerStanding) {
  struct Case {
    std::optional<S> standing;
    bool held;
    QStringList reasons;
  };
  const QString none;
  const QList<Case> cases{
      {S::going, true,
       {kGoing, kGoing, kGoing, kGoing, QStringLiteral("Stop the analysis first."),
        QStringLiteral("The analysis panel is already showing.")}},
      {S::finished, false,
       {none, none, none, QStringLiteral("The analysis finished: there is nothing to carry on."), none, kMapInfo}},
      {S::failed, false,
       {none, none, none, QStringLiteral("The analysis failed and cannot be carried on. Analyse the project again."), none,
        kMapInfo}},
      {S::reverted, false,
       {none, none, none, QStringLiteral("This analysis was reverted."),
        QStringLiteral("This analysis was already reverted."), kMapInfo}},
      {S::stoppedByUser, false, QStringList(6, none)},
      {S::stoppedAtLimit, false, QStringList(6, none)},
      // A finished run whose engine is still held: the panel shows it.
      {S::finished, true,
       {none, none, none, QStringLiteral("The analysis finished: there is nothing to carry on."), none,
        QStringLiteral("The analysis panel is already showing.")}},
      // No summary for the sheet: no reason at all.
      {std::nullopt, false, QStringList(6, none)},
  };
  for (const Case& c : cases) {
    // An absent standing has no number, so it is traced as -1.
    SCOPED_TRACE(c.standing ? int(*c.standing) : -1);
    EXPECT_EQ(reasonsOf(stateOf(c.standing, c.held)), c.reasons);
  }
}

// Index 2 is the entry for another lens. With four lenses on four sheets it is disabled; without
// techstack it opens up again.
TEST(AnalysisMenuEntries, AnotherLensIsDisabledOnceEveryLensHasASheetOrWasRevertedAway) {
  const QHash<QString, AnalysisLens> all{{QStringLiteral("a"), AnalysisLens::architecture},
                                         {QStringLiteral("b"), AnalysisLens::features},
                                         {QStringLiteral("c"), AnalysisLens::datamodel},
                                         {QStringLiteral("d"), AnalysisLens::techstack}};
  EXPECT_EQ(reasonsOf(stateOf(S::finished, false, all))[2], QStringLiteral("This map has a sheet for every lens."));
  // The going reason comes first.
  EXPECT_EQ(reasonsOf(stateOf(S::going, false, all))[2], kGoing);

  QHash<QString, AnalysisLens> three = all;
  three.remove(QStringLiteral("d"));
  AnalysisMenuState revertedAway = stateOf(S::finished, false, three);
  EXPECT_EQ(reasonsOf(revertedAway)[2], QString());
  // No sheet is added here: a lens whose runs were reverted away counts as used up just like one
  // with a sheet, so three sheets and this one make four.
  revertedAway.overview->revertedOnlyLenses.insert(AnalysisLens::techstack);
  EXPECT_EQ(reasonsOf(revertedAway)[2], QStringLiteral("This map has a sheet for every lens."));
}

} // namespace
} // namespace corvane
