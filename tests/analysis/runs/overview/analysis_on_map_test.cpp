#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/runs/actions/analysis_actions.h"
#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/evidence/ui/node_evidence_section.h"
#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/overview/analysis_chips.h"
#include "analysis/runs/overview/analysis_info_lines.h"
#include "analysis/runs/overview/current_analysis_live_state.h"
#include "analysis/runs/overview/ui/analysis_editor_parts.h"
#include "analysis/runs/overview/ui/analysis_info_panel.h"
#include "analysis/runs/overview/ui/map_analysis_chips.h"
#include "app/log/time_text.h"
#include "app/ui/theme.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/screen/ui/map_info_dialog.h"
#include "held_engine_stand_in.h"
#include "map_editor_screen_fixture.h"
#include "support/recording_clipboard.h"
#include "support/recording_file_opener.h"
#include "support/scripted_file_picker.h"
#include "support/wait_until.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace corvane::test {
namespace {

// One fixed start for the seeded runs; the expected texts take their day from it through date(),
// so no test depends on today's date.
constexpr qint64 kStartedMs = 1'767'000'000'000;

// The analysed map "am" on the real editor and database: the sheet "as" with the root "ar" and
// the analysed children "k" (citing one file) and "gone" (no longer found in the project), and
// the analysis parts the application gives the editor over the real readings and actions.
class AnalysisOnMapTest : public MapEditorScreenFixture {
 protected:
  // The nodes differ in what the tests need: "ar" has no analysis attributes at all, "k" has a key
  // and one cited file, and "gone" has a key and a stale mark. The count of one stale node in the
  // map info comes from "gone".
  AnalysisOnMapTest() {
    MapNode cited = node("k", QStringLiteral("ar"), 200, -40, "am", "as");
    cited.text = "Parser";
    cited.attributes = {{"cvx.analysisKey", "src/parser"}, {"cvx.analysisEvidence", R"(["src/parser/lexer.cpp"])"}};
    MapNode gone = node("gone", QStringLiteral("ar"), 200, 40, "am", "as");
    gone.attributes = {{"cvx.analysisKey", "src/old"}, {"cvx.analysisStale", "2026-12-01"}};
    insertMap("am", "as", {node("ar", std::nullopt, 0, 0, "am", "as"), cited, gone});
  }
  // The window goes first, as it listens to the parts. Whatever engine is still held is then let
  // go, which also covers a test that ended early or, like the pictures, never dropped it.
  ~AnalysisOnMapTest() override {
    closeWindow();
    current.drop(current.engine());
  }

  // A run of "am" on "as" over the project folder, ended as `state`.
  AnalysisRun seedRun(const QString& id, AnalysisRunState state, QList<UnexploredFolderEntry> unreached = {}) {
    AnalysisRun run;
    run.id = id;
    run.mapId = "am";
    run.sheetId = QStringLiteral("as");
    // An existing temporary folder, so the lookups of the project folder succeed.
    run.rootPath = project.path();
    run.perspective = "architecture";
    run.modelId = "qwen2.5-coder";
    run.maxLevel = 3;
    run.startedAt = QDateTime::fromMSecsSinceEpoch(kStartedMs);
    AnalysisRunNode root;
    root.key = "root";
    root.kind = "system";
    root.title = "Project";
    AnalysisJournal journal(store);
    journal.createRun(run, root);
    // Written while the run is still open, in the order a real run would record it: created,
    // events, ended.
    if (!unreached.isEmpty()) journal.appendEvents(id, {unexploredEvent(unreached)});
    // Asking for the state running means leaving the run as createRun wrote it. The third argument
    // is true for a finished run only.
    if (state != AnalysisRunState::running) journal.endRun(id, state, state == AnalysisRunState::finished, std::nullopt);
    return run;
  }
  void openAnalysed() {
    // Has to come before open, so the editor comes up with the analysis parts in its hooks.
    parts.fill(analysis);
    open("am", "Analysed");
  }
  // Converts to local time as the texts under test do, so the expected day is right in whatever
  // time zone the tests run.
  static QString date() { return abbreviatedDate(QDateTime::fromMSecsSinceEpoch(kStartedMs).toLocalTime().date()); }
  // Only what the menu and the map info need: without a client or jobs these actions cannot start
  // a run, and no test here asks them to. It is called while the members are being built, so the
  // ones it points to must be declared above `actions`.
  AnalysisActionServices actionServices() {
    AnalysisActionServices services;
    services.database = &store;
    services.current = &current;
    services.runSummaries = &summaries;
    services.filePicker = &picker;
    return services;
  }
  // Gives the text of a label by its object name, or a marker, so a failed comparison tells a
  // label that is absent from one that is hidden. isVisibleTo asks about the label within `in`,
  // whether or not the window itself is on screen.
  QString line(QWidget* in, const char* key) {
    auto* label = in->findChild<QLabel*>(QLatin1String(key));
    if (!label) return "<missing>";
    return label->isVisibleTo(in) ? label->text() : "<hidden>";
  }

  QTemporaryDir project;
  CurrentAnalysis current;
  RunSummaryProvider summaries{store, current};
  MapAnalysisOverviewProvider overviews{store, current};
  ScriptedFilePicker picker;
  // Its services take the addresses of `current`, `summaries` and `picker`, so it has to stay
  // below them.
  AnalysisActions actions{actionServices()};
  AiJobRegistry jobs;
  RecordingFileOpener opener;
  RecordingClipboard systemClipboardStandIn;
  // Refers to nearly everything above, so it comes last: built after the others and destroyed
  // before them.
  AnalysisEditorParts parts{{store, current, overviews, summaries, actions, jobs, {opener, systemClipboardStandIn}}};
};

// Follows the chips through one run: a single chip for the finished run, a second one while
// another run goes, and the single one again when that has ended.
TEST_F(AnalysisOnMapTest, TheChipsUnderTheTitleCountARunWhileItGoesThenReadAnalysed) {
  seedRun("r1", AnalysisRunState::finished);
  openAnalysed();
  auto* chips = find<MapAnalysisChips>("map_analysis_chips");
  ASSERT_NE(chips, nullptr);
  const QString analysed = "Analysed \u00B7 Architecture \u00B7 " + date();
  EXPECT_EQ(chips->texts(), QStringList({analysed}));
  EXPECT_TRUE(chips->isVisible());
  ASSERT_NE(chips->findChild<QLabel*>("map_chip_analysis_am"), nullptr);

  // The library reads the same texts and hears of each change of the map's chips.
  QSignalSpy libraryTold(&parts.chips(), &AnalysisChipsSource::changed);
  // Run "r2" is never written to the journal; it exists only as the engine held in `current`. The
  // second chip therefore comes from the holder, the first from the stored run.
  auto engine = std::make_shared<HeldEngineStandIn>("r2", "am", "as");
  current.take(engine);
  engine->start();
  settle();
  const QStringList going{analysed, "Analysing\u2026 1 node"};
  EXPECT_EQ(chips->texts(), going);
  EXPECT_EQ(parts.chips().texts("am"), going);
  ASSERT_NE(chips->findChild<QLabel*>("map_chip_analysing_am"), nullptr);
  engine->end();
  current.drop(engine.get());
  settle();
  EXPECT_EQ(chips->texts(), QStringList({analysed}));
  // At least one signal for the start and one for the end. More are allowed, but each has to name
  // "am", so that a listener can refresh just that map.
  EXPECT_GE(libraryTold.size(), 2);
  for (const auto& told : libraryTold) EXPECT_EQ(told.at(0).toString(), "am");
  // Another map's engine leaves this map's chips alone.
  EXPECT_TRUE(parts.chips().texts("m").isEmpty());
}

// Calls the text function directly, with the map's overview and the running count each either
// present or absent.
TEST(AnalysisChips, ReadTheNewestAnalysisAndTheRunningCount) {
  MapAnalysisOverview overview;
  overview.mapId = "m";
  overview.latestRun.startedAt = QDateTime::fromMSecsSinceEpoch(kStartedMs);
  overview.liveSheets = {"s1", "s2", "s3"};
  // Sheets s1 and s3 share a lens, so the three sheets read "Features, Architecture": a lens is
  // named where it first occurs and not again.
  overview.lensBySheet = {{"s1", AnalysisLens::features}, {"s2", AnalysisLens::architecture}, {"s3", AnalysisLens::features}};
  // A fixed locale keeps the expected day the same on machines set to another language.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QString day = abbreviatedDate(overview.latestRun.startedAt.toLocalTime().date(), english);
  MapAnalysisOverview reverted = overview;
  // The latest run is still there but none of its sheets is left, and that is what makes the chip
  // read "Analysis reverted".
  reverted.liveSheets.clear();
  struct Case {
    const char* name;
    std::optional<MapAnalysisOverview> overview;
    std::optional<int> running;
    QStringList texts;
  };
  // The cases cover both sources alone and together. The count takes "node" for 1 and "nodes" for
  // 1234, which is written without a thousands separator; when both are present, the analysed chip
  // comes before the running one.
  for (const Case& c : {Case{"nothing", std::nullopt, std::nullopt, {}},
                        Case{"lenses once each, in sheet order", overview, std::nullopt,
                             {"Analysed \u00B7 Features, Architecture \u00B7 " + day}},
                        Case{"reverted", reverted, std::nullopt, {"Analysis reverted \u00B7 " + day}},
                        Case{"the first run going", std::nullopt, 1, {"Analysing\u2026 1 node"}},
                        Case{"a run that grew", overview, 1234,
                             {"Analysed \u00B7 Features, Architecture \u00B7 " + day, "Analysing\u2026 1234 nodes"}}}) {
    SCOPED_TRACE(c.name);
    QStringList texts;
    for (const MapAnalysisChip& chip : mapAnalysisChips("m", c.overview, c.running, english)) texts << chip.text;
    EXPECT_EQ(texts, c.texts);
  }
}

// Five unreached folders are recorded so that the line has to be cut short: the first three are
// named in the order given, and the other two, "web" and "scripts", are only counted.
TEST_F(AnalysisOnMapTest, TheMapInfoSectionSaysWhatTheAnalysisCoveredAndWhatItDidNotReach) {
  seedRun("r1", AnalysisRunState::finished,
          {{"docs", 1}, {"tools/gen", 2}, {"vendor", 30}, {"web", 4}, {"scripts", 5}});
  openAnalysed();
  find<QToolButton>("map_editor_info")->click();
  settle();
  auto* info = screen->findChild<MapInfoDialog*>();
  ASSERT_NE(info, nullptr);
  auto* section = info->findChild<AnalysisInfoPanel*>("ca_info_analysis");
  ASSERT_NE(section, nullptr);
  // Only the folder's own name is expected at first; the full path appears when the user asks for
  // it.
  const QString folderName = QFileInfo(project.path()).fileName();
  EXPECT_EQ(line(section, "ca_info_folder"), "Folder: " + folderName);
  EXPECT_EQ(line(section, "ca_info_lenses"), "Lenses: Architecture");
  EXPECT_EQ(line(section, "ca_info_model"), "Model: qwen2.5-coder");
  EXPECT_EQ(line(section, "ca_info_last_run"), "Last analysed: " + date() + " \u00B7 finished");
  // Only the beginning is checked, so the test does not depend on how the nodes are counted.
  EXPECT_TRUE(line(section, "ca_info_nodes").startsWith("Nodes from that run: "));
  EXPECT_EQ(line(section, "ca_info_stale"), "1 node no longer found in the project is kept and marked.");
  EXPECT_EQ(line(section, "ca_info_unreached"),
            "Not reached: docs (1 file), tools/gen (2 files), vendor (30 files) and 2 more.");

  auto* toggle = section->findChild<QToolButton*>("ca_info_show_full_path");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), "Show full path");
  // The button switches both ways, and its text always names what the next click will do.
  toggle->click();
  EXPECT_EQ(line(section, "ca_info_folder"), "Folder: " + project.path());
  EXPECT_EQ(toggle->text(), "Show folder name");
  toggle->click();
  EXPECT_EQ(line(section, "ca_info_folder"), "Folder: " + folderName);

  // Reverted while the info is open: the section follows at once.
  AnalysisJournal(store).recordReverted("r1");
  // The journal was written directly, so the providers do not know of it until they are
  // invalidated. Both have to be, and the line is read without settling: the open section must
  // have followed by the time these calls return.
  summaries.invalidate("am");
  overviews.invalidate("am");
  EXPECT_EQ(line(section, "ca_info_last_run"), "Last analysed: " + date() + " \u00B7 reverted");
  info->close();
  settle();
}

// Folder f1 has 1 file, f2 has 2 and so on, so each line shows singular, plural and order at once.
TEST(AnalysisInfoLines, UnreachedFoldersAndStandings) {
  QList<UnexploredFolderEntry> folders;
  for (int i = 1; i <= 5; ++i) folders.append({QStringLiteral("f%1").arg(i), i});
  // With nothing left out there is no line at all, not an empty one.
  EXPECT_EQ(unreachedFoldersLine({}), std::nullopt);
  EXPECT_EQ(unreachedFoldersLine(folders.mid(0, 1)), "Not reached: f1 (1 file).");
  EXPECT_EQ(unreachedFoldersLine(folders.mid(0, 3)), "Not reached: f1 (1 file), f2 (2 files), f3 (3 files).");
  // The limit is three names: three folders are all named, and a fourth turns into "and 1 more".
  EXPECT_EQ(unreachedFoldersLine(folders.mid(0, 4)), "Not reached: f1 (1 file), f2 (2 files), f3 (3 files) and 1 more.");
  EXPECT_EQ(unreachedFoldersLine(folders), "Not reached: f1 (1 file), f2 (2 files), f3 (3 files) and 2 more.");

  struct Case {
    AnalysisRunStanding standing;
    std::optional<AnalysisStopReason> reason;
    const char* text;
  };
  // The stop reason matters only for a run stopped at a limit. Without one, the text falls back to
  // the size limit.
  for (const Case& c : {Case{AnalysisRunStanding::going, std::nullopt, "going now"},
                        Case{AnalysisRunStanding::finished, std::nullopt, "finished"},
                        Case{AnalysisRunStanding::stoppedByUser, std::nullopt, "stopped"},
                        Case{AnalysisRunStanding::stoppedAtLimit, AnalysisStopReason::readLimit, "stopped at the read limit"},
                        Case{AnalysisRunStanding::stoppedAtLimit, std::nullopt, "stopped at the size limit"},
                        Case{AnalysisRunStanding::interrupted, std::nullopt, "interrupted"},
                        Case{AnalysisRunStanding::failed, std::nullopt, "failed"},
                        Case{AnalysisRunStanding::reverted, std::nullopt, "reverted"}})
    EXPECT_EQ(runStandingText(c.standing, c.reason), c.text);

  // Unreadable entries of a stored event are skipped, the others kept in order.
  AnalysisRunEvent event;
  event.kind = run_event_kind::unexplored;
  // Of the five entries only the first and last hold: the second has a number as its path, the
  // third has text as its count, and the fourth is not an object. That leaves "a" and "c".
  event.payload = JournalJson::parse(
      R"({"folders": [{"path": "a", "sourceFiles": 2}, {"path": 3, "sourceFiles": 1}, {"path": "b", "sourceFiles": "x"}, 7,
                      {"path": "c", "sourceFiles": 1}]})");
  const QList<UnexploredFolderEntry> read = unexploredFoldersOf(event);
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0].path, "a");
  EXPECT_EQ(read[1].path, "c");
}

// Walks an engine through its whole life: taken, started, closing, ended, dropped. Being held is
// not yet running, and a closing run no longer counts as busy.
TEST_F(AnalysisOnMapTest, TheLiveStateFollowsTheHolderAndItsSession) {
  CurrentAnalysisLiveState& live = parts.liveState();
  QSignalSpy changed(&live, &AnalysisLiveState::changed);
  EXPECT_FALSE(live.status().running);
  auto engine = std::make_shared<HeldEngineStandIn>("r1", "am", "as");
  current.take(engine);
  // A copy of the status at this moment; it does not follow the engine, which is why the later
  // checks ask `live` again.
  AnalysisRunStatus status = live.status();
  EXPECT_EQ(status.mapId, "am");
  EXPECT_EQ(status.sheetId, "as");
  EXPECT_FALSE(status.running);  // held, not yet in its session
  engine->start();
  // Busy is meant for a map and a sheet together: another sheet of the same map stays free.
  EXPECT_TRUE(live.status().isBusyOn("am", "as"));
  EXPECT_FALSE(live.status().isBusyOn("am", "other"));
  engine->close();
  EXPECT_FALSE(live.status().isBusyOn("am", "as"));  // closing
  engine->end();
  EXPECT_FALSE(live.status().running);
  current.drop(engine.get());
  EXPECT_EQ(live.status().mapId, QString());
  // Five steps but four signals: closing changes the answer of isBusyOn without a signal of its
  // own.
  EXPECT_EQ(changed.size(), 4);  // taken, started, ended, dropped
}

// Lets an action name a sheet before it is on the map, which is what happens when a run for
// another lens starts.
TEST_F(AnalysisOnMapTest, TheScreenKeepsAPendingSheetUntilTheOtherLensSheetExists) {
  seedRun("r1", AnalysisRunState::finished);
  // Stands in for the real menu action: it asks for "features-sheet" at once, although no such
  // sheet exists, and finishes.
  analysis.runMenuAction = [](QWidget*, QString, QString, QString, std::function<void(QString)> showSheet) -> QCoro::Task<> {
    showSheet(QStringLiteral("features-sheet"));
    co_return;
  };
  analysis.menuEntries = [](const QString&, const QString&, const QPalette&) {
    return QList<MenuEntry>{{"mi_analyse_another_lens", {}, "Analyse another lens…"}};
  };
  openAnalysed();
  pickFrom(MenuOpener::mapMenu, {}, "mi_analyse_another_lens");
  settle();
  // The request for a missing sheet must neither fail nor move the editor; the first sheet stays
  // shown.
  EXPECT_EQ(screen->shownSheetIndex(), 0);
  // The analysis writes the new sheet a moment later; the editor moves to it once it is there.
  createLensSheet(store, {"features-sheet", "am", "Features", "fr", 1});
  // The sheet's root node is written as well, and only then is the document invalidated, so the
  // editor reads the sheet together with its root.
  store.writeNodeRow(node("fr", std::nullopt, 0, 0, "am", "features-sheet").toRow());
  documents.invalidate("am");
  ASSERT_TRUE(waitUntil([&] { return screen->shownSheetIndex() == 1; }));
  EXPECT_EQ(page().shownSheet().id, "features-sheet");
  // Read again, the editor stays there: the pending sheet was let go once shown.
  documents.invalidate("am");
  // A second reload must not cause another jump: the wish was used up by the first.
  settle();
  EXPECT_EQ(screen->shownSheetIndex(), 1);
}

// The offer needs a known folder, an opener and an analysed node. It is hidden until the opener is
// set, ready for "k" after that, and still hidden for "ar", which has no analysis key.
TEST_F(AnalysisOnMapTest, ThePropertiesOfAnAnalysedNodeOpenItsEvidenceAndExtendFromCodeIsOffered) {
  seedRun("r1", AnalysisRunState::finished);
  openAnalysed();
  // The registry finds the project folder from the map's runs; without an opener nothing is offered.
  const MapNode cited = stored("k");
  // The run's folder is already known at this point, so the missing opener alone hides the offer.
  EXPECT_EQ(extendFromCodeOffer(parts.extendFromCode(), "am", cited), ExtendFromCodeOffer::hidden());
  parts.extendFromCode().setOpener([](QWidget*, const MapDocument&, const MapNode&, const QString&) -> QCoro::Task<> { co_return; });
  EXPECT_EQ(extendFromCodeOffer(parts.extendFromCode(), "am", cited), ExtendFromCodeOffer::ready());
  EXPECT_EQ(extendFromCodeOffer(parts.extendFromCode(), "am", stored("ar")), ExtendFromCodeOffer::hidden());

  pickFrom(MenuOpener::nodeMenu, "k", "properties");
  auto* panel = screen->window()->findChild<NodePropertiesPanel*>();
  ASSERT_NE(panel, nullptr);
  auto* evidence = panel->findChild<NodeEvidenceSection*>();
  ASSERT_NE(evidence, nullptr);
  EXPECT_TRUE(evidence->folderKnown());
  // One row for the one path in the node's evidence attribute. The temporary folder is empty, so
  // the row does not depend on the file being there.
  EXPECT_EQ(evidence->rows().size(), 1);
  panel->close();
  settle();
}

// Writes the chips under the title, the map info and a node's evidence, light and dark, for a look.
TEST_F(AnalysisOnMapTest, Screenshots) {
  seedRun("r1", AnalysisRunState::finished, {{"docs", 1}, {"tools/gen", 2}, {"vendor", 30}, {"web", 4}, {"scripts", 5}});
  // A finished run and a going one together, so the pictures show both chips.
  auto engine = std::make_shared<HeldEngineStandIn>("r2", "am", "as");
  current.take(engine);
  engine->start();
  const QString dir = QStringLiteral(CORVANE_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  for (const bool dark : {false, true}) {
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    settle();
    const QString mode = dark ? "dark" : "light";
    // The editor is opened anew for each palette and closed at the end of the round, so no widget
    // keeps the colours of the round before.
    openAnalysed();
    // Only the top strip, 1000 by 140, where the title and its chips are.
    EXPECT_TRUE(window->grab(QRect(0, 0, 1000, 140)).save(dir + "/analysis-chips-" + mode + ".png"));
    find<QToolButton>("map_editor_info")->click();
    settle();
    auto* info = screen->findChild<MapInfoDialog*>();
    ASSERT_NE(info, nullptr);
    info->adjustSize();
    settle();
    EXPECT_TRUE(info->grab().save(dir + "/analysis-info-" + mode + ".png"));
    info->close();
    settle();
    pickFrom(MenuOpener::nodeMenu, "k", "properties");
    auto* panel = screen->window()->findChild<NodePropertiesPanel*>();
    ASSERT_NE(panel, nullptr);
    settle();
    EXPECT_TRUE(panel->grab().save(dir + "/analysis-evidence-" + mode + ".png"));
    panel->close();
    closeWindow();
  }
  engine->end();
}

} // namespace
} // namespace corvane::test
