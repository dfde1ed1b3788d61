/*
 * Checks the places where the editor hands over to the project analysis: the hooks on `analysis`,
 * which each test fills with small functions, and the registry behind "Extend from code", which
 * the fixture wires up. The hooks are set before open(). Tests then drive a menu, button or sheet
 * tab and compare what the hooks recorded, or what they built, with what the editor shows.
 */
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "editor/editors/ui/node_properties_panel.h"
#include "editor/screen/ui/ai_change_banner.h"
#include "editor/screen/extend_from_code_offer.h"
#include "editor/screen/ui/entry_popup.h"
#include "editor/screen/ui/map_info_dialog.h"
#include "editor/screen/ui/menu_entry.h"
#include "editor/screen/ui/node_context_menu.h"
#include "editor/screen/ui/sheet_tabs.h"
#include "map_editor_screen_fixture.h"
#include "support/wait_until.h"
#include "view/ui/canvas/map_canvas.h"

namespace corvane::test {
namespace {

// The map "an" on sheet "s": root "r" (not analysed) with the analysed child "k", which the
// analysis left incomplete and which cites one file.
class AnalysisHooksTest : public MapEditorScreenFixture {
 protected:
  // The registry's callbacks read folderKnown and busy at the moment they are called, so a test
  // can change either while the editor is open and the next menu follows.
  AnalysisHooksTest() {
    MapNode analysed = node("k", QStringLiteral("r"), 200, 0, "an");
    analysed.text = "Parser";
    analysed.attributes = {{"cvx.analysisKey", "src/parser"},
                           {"cvx.analysisIncomplete", "budget"},
                           {"cvx.analysisEvidence", R"(["src/parser/lexer.cpp"])"}};
    insertMap("an", "s", {node("r", std::nullopt, 0, 0, "an"), analysed});
    // Records map, sheet and node as one string, such as "an/s/k", and finishes at once, so no
    // dialog has to be closed.
    registry.setOpener([this](QWidget*, const MapDocument& document, const MapNode& node, const QString& sheetId) {
      opened << document.id + "/" + sheetId + "/" + node.id;
      return done();
    });
    registry.setProjectFolderLookup([this](const QString& mapId) -> std::optional<QString> {
      if (mapId == "an" && folderKnown) return QStringLiteral("/work/project");
      return std::nullopt;
    });
    // An empty `busy` means the model is free. Otherwise the action is added in brackets: "A chat
    // is answering" becomes "A chat is answering (extend from code)".
    registry.setBusyNotice([this](AiActivityKind, const QString& action) -> std::optional<AiJobBlocker> {
      if (busy.isEmpty()) return std::nullopt;
      return AiJobBlocker{busy + " (" + action + ")", {}};
    });
    analysis.extendFromCode = &registry;
  }

  static QCoro::Task<> done() { co_return; }

  // What the node menu's entry showed: read while the menu is open, since the menu deletes itself
  // (and its entries) once closed.
  struct ShownEntry {
    bool enabled = false;
    QString subtitle;
  };

  // Opens the node's menu through the canvas signal, copies what one entry shows and closes the
  // menu again. nullopt means the menu has no such entry; a menu that did not open gives nullopt
  // too, but has failed the test by then.
  std::optional<ShownEntry> contextEntry(const QString& nodeId, const QString& key) {
    emit page().canvas()->contextMenuRequested(nodeId, page().mapToGlobal(QPoint(200, 200)));
    settle();
    auto* menu = page().findChild<NodeContextMenu*>();
    // An EXPECT with a return, because the ASSERT macros work only in functions that return void.
    EXPECT_NE(menu, nullptr);
    if (!menu) return std::nullopt;
    std::optional<ShownEntry> shown;
    if (const auto* item = menu->findChild<MenuEntryItem*>(key)) shown = ShownEntry{item->isEnabled(), item->subtitleLine()};
    menu->close();
    settle();
    return shown;
  }

  ExtendFromCodeRegistry registry;
  QStringList opened;
  bool folderKnown = true;
  QString busy;
};

// Both ways in must reach the same opener with the same node, hence the same string twice.
TEST_F(AnalysisHooksTest, ExtendFromCodeReachesTheNodeMenuAndTheActionBarAndOpensTheDialog) {
  open("an");
  for (const MenuOpener opener : {MenuOpener::nodeMenu, MenuOpener::actionBar}) {
    pickFrom(opener, "k", "node_extend_from_code");
    settle();
  }
  EXPECT_EQ(opened, QStringList({"an/s/k", "an/s/k"}));
  // A node the analysis did not write has no analysis key: nothing to extend from.
  EXPECT_FALSE(contextEntry("r", "node_extend_from_code"));
}

// The folder becomes known while the editor is open, and the entry appears without reopening the
// map, so the offer has to be worked out for each menu.
TEST_F(AnalysisHooksTest, ExtendFromCodeIsHiddenWithoutAFolderAndDisabledWhileTheModelIsBusy) {
  folderKnown = false;
  open("an");
  EXPECT_FALSE(contextEntry("k", "node_extend_from_code"));
  folderKnown = true;
  busy = "A chat is answering";
  // Taken from the menu's time: the busy notice stands under the disabled entry.
  const std::optional<ShownEntry> entry = contextEntry("k", "node_extend_from_code");
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->enabled);
  EXPECT_EQ(entry->subtitle, "A chat is answering (extend from code)");
  // Started anyway (a key of the map menu's time), it says why and opens nothing.
  QCoro::Task<> extending = page().nodeActions().aiExtendCode(stored("k"));
  settle();
  // The action was called directly, past the disabled entry, so it must ask for the busy notice
  // itself and not trust that the menu stopped it.
  EXPECT_EQ(message(), "A chat is answering (extend from code)");
  EXPECT_TRUE(opened.isEmpty());
}

// The hook takes the dialog's place and answers "extend from code" at once, which must lead on to
// the opener without another click. Readiness is worked out for each request: true at first, false
// once `busy` is set.
TEST_F(AnalysisHooksTest, WhyIsThisMarkedTellsTheDialogExtendingIsReadyAndOpensTheExtendDialog) {
  QList<AnalysisMarksRequest> asked;
  analysis.marksDialog = [&asked](QWidget*, AnalysisMarksRequest request) -> QCoro::Task<std::optional<AnalysisMarkAction>> {
    asked << request;
    co_return AnalysisMarkAction::extendFromCode;
  };
  open("an");
  pickFrom(MenuOpener::nodeMenu, "k", "node_analysis_marks");
  settle();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].extendFromCodeReady);
  EXPECT_EQ(asked[0].title, "Parser");
  EXPECT_EQ(asked[0].marks.size(), 1);
  EXPECT_EQ(opened, QStringList({"an/s/k"}));

  busy = "Busy";
  pickFrom(MenuOpener::nodeMenu, "k", "node_analysis_marks");
  settle();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_FALSE(asked[1].extendFromCodeReady);
}

// The hook's entries come after the menu's own "extend" and "chat". The chosen key goes back to
// the hook with the map and sheet on show, and the action can switch sheets by id through
// showSheet: "s2" is the tab at index 1.
TEST_F(AnalysisHooksTest, TheMapMenuShowsTheAnalysisEntriesAfterADividerAndRunsTheChosenOne) {
  QStringList built;
  QStringList ran;
  analysis.menuEntries = [&built](const QString& mapId, const QString& sheetId, const QPalette&) {
    built << mapId + "/" + sheetId;
    // The last value of the second entry is its disabled reason, and having one is what makes the
    // item disabled.
    return QList<MenuEntry>{{"mi_reanalyse", {}, "Re-analyse project"},
                            {"mi_revert_analysis", {}, "Revert this analysis run", nullptr, {}, "Stop the analysis first."}};
  };
  // The strings are taken by value because a coroutine can outlive its caller's arguments.
  analysis.runMenuAction = [&ran](QWidget*, QString mapId, QString sheetId, QString key,
                                  std::function<void(QString)> showSheet) -> QCoro::Task<> {
    ran << mapId + "/" + sheetId + "/" + key;
    showSheet(QStringLiteral("s2"));
    co_return;
  };
  insertTwoSheetMap();
  open("two");
  EXPECT_EQ(screen->shownSheetIndex(), 0);
  find<QToolButton>("map_editor_ai_menu")->click();
  settle();
  auto* menu = screen->findChild<EntryPopup*>("map_ai_menu");
  ASSERT_NE(menu, nullptr);
  QStringList keys;
  for (auto* item : menu->findChildren<MenuEntryItem*>()) keys << item->key();
  EXPECT_EQ(keys, QStringList({"extend", "chat", "mi_reanalyse", "mi_revert_analysis"}));
  EXPECT_FALSE(menu->findChild<MenuEntryItem*>("mi_revert_analysis")->isEnabled());
  // One opening of the menu asks for the entries once, for the sheet on show.
  EXPECT_EQ(built, QStringList({"two/s1"}));
  choose(menu, "mi_reanalyse");
  settle();
  EXPECT_EQ(ran, QStringList({"two/s1/mi_reanalyse"}));
  // The sheet the action named is there: the editor shows it.
  EXPECT_EQ(screen->shownSheetIndex(), 1);
}

// The hook gets the canvas page and returns the widget that takes its place with the page inside.
// Each sheet shown gets an area of its own.
TEST_F(AnalysisHooksTest, TheStatusAreaWrapsTheCanvasPageOfEachSheetShown) {
  QStringList wrapped;
  // A QPointer turns null when its widget is deleted, which lets the test ask about the first area
  // after the switch; a plain pointer would dangle.
  QList<QPointer<QFrame>> areas;
  analysis.statusArea = [&](const QString& mapId, const QString& sheetId, QWidget* page) -> QWidget* {
    wrapped << mapId + "/" + sheetId;
    auto* area = new QFrame;
    area->setObjectName("status_area_stand_in");
    (new QVBoxLayout(area))->addWidget(page);
    areas << area;
    return area;
  };
  insertTwoSheetMap();
  open("two");
  ASSERT_EQ(areas.size(), 1);
  EXPECT_EQ(page().parentWidget(), areas[0].data());
  EXPECT_TRUE(areas[0]->isVisible());
  screen->sheetTabs()->findChildren<SheetTab*>().at(1)->click();
  settle();
  EXPECT_EQ(wrapped, QStringList({"two/s1", "two/s2"}));
  // The first sheet's area went with its page.
  EXPECT_TRUE(areas[0].isNull());
  EXPECT_EQ(page().parentWidget(), areas[1].data());
}

// Both hooks make their widget a child of the parent they are given, so it is deleted with that
// parent. The object names are there for the lookups below.
TEST_F(AnalysisHooksTest, TheMapInfoEndsWithTheAnalysisSectionAndTheTitleCarriesTheChips) {
  analysis.infoSection = [](const QString& mapId, QWidget* parent) -> QWidget* {
    auto* section = new QLabel("Analysis of " + mapId, parent);
    section->setObjectName("info_section_stand_in");
    return section;
  };
  analysis.titleChips = [](const QString& mapId, QWidget* parent) -> QWidget* {
    auto* chips = new QLabel("Chips of " + mapId, parent);
    chips->setObjectName("chips_stand_in");
    return chips;
  };
  open("an");
  auto* chips = find<QLabel>("chips_stand_in");
  ASSERT_NE(chips, nullptr);
  EXPECT_EQ(chips->text(), "Chips of an");
  EXPECT_TRUE(chips->isVisible());
  find<QToolButton>("map_editor_info")->click();
  settle();
  auto* info = screen->findChild<MapInfoDialog*>();
  ASSERT_NE(info, nullptr);
  auto* section = info->findChild<QLabel*>("info_section_stand_in");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->text(), "Analysis of an");
  // Below the colour switch, as the last part of the facts.
  EXPECT_GT(section->mapTo(info, QPoint()).y(), info->colourBranchesSwitch()->mapTo(info, QPoint()).y());
  info->close();
  settle();
}

// The section replaces the plain list of paths, so "node_properties_evidence" must be absent for
// "k". For "r", which cites no file, neither of the two appears.
TEST_F(AnalysisHooksTest, ThePropertiesPanelShowsTheAnalysisEvidenceSectionInPlaceOfThePlainPaths) {
  QStringList asked;
  analysis.evidenceSection = [&asked](const MapNode& node, QWidget* parent) -> QWidget* {
    asked << node.id;
    auto* section = new QLabel("Evidence of " + node.id, parent);
    section->setObjectName("evidence_stand_in");
    return section;
  };
  open("an");
  for (const QString& nodeId : {QStringLiteral("k"), QStringLiteral("r")}) {
    pickFrom(MenuOpener::nodeMenu, nodeId, "properties");
    auto* panel = screen->window()->findChild<NodePropertiesPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QLabel*>("evidence_stand_in") != nullptr, nodeId == "k");
    EXPECT_EQ(panel->findChild<QLabel*>("node_properties_evidence"), nullptr);
    // Closed before the next round, so that the lookup there does not meet this node's panel.
    panel->close();
    settle();
  }
  // A node citing no file is never asked about (the panel asks again each time it rebuilds).
  EXPECT_TRUE(asked.contains("k"));
  EXPECT_FALSE(asked.contains("r"));
}

// What the analysis tells of its run, set by the test.
class SettableLiveState : public AnalysisLiveState {
 public:
  AnalysisRunStatus value;
  AnalysisRunStatus status() const override { return value; }
};

// The banner needs two things: changed nodes on the canvas, and no running analysis of this very
// map and sheet. Setting the changed nodes directly gives the first without applying an AI batch.
TEST_F(AnalysisHooksTest, TheAiChangeBannerGivesWayWhileAnAnalysisOfTheSheetRunsAndReturnsWhenItEnds) {
  SettableLiveState live;
  live.value = {"an", "s", true, false};
  analysis.liveState = &live;
  open("an");
  page().canvas()->setAiChangedNodeIds({"k"});
  settle();
  EXPECT_FALSE(page().aiChangeBanner()->isVisible());
  // The canvas reads the state again only when told.
  live.value.running = false;
  settle();
  EXPECT_FALSE(page().aiChangeBanner()->isVisible());
  emit live.changed();
  settle();
  EXPECT_TRUE(page().aiChangeBanner()->isVisible());
  // A run of another sheet leaves the banner where it is.
  live.value = {"an", "other", true, false};
  emit live.changed();
  settle();
  EXPECT_TRUE(page().aiChangeBanner()->isVisible());
  // `live` is local to this test and the editor reaches it through analysis.liveState, so the
  // window has to close before `live` goes out of scope.
  closeWindow();
}

} // namespace
} // namespace corvane::test
