/*
 * Tests AnalyseProjectDialog over a window, with clicks, keys and calls on its state, and then
 * ToneLabel's height by itself. The fixture gives the dialog stub services that look up its fields
 * when called, so a test can change an answer, such as the model's presence, while the dialog is
 * open. Answers arrive through coroutines on the event loop, which is why the tests wait for a
 * state or a visible widget before they check. open() has to come before chooseFolder(), find()
 * and shown(), which use the dialog it makes.
 */
#include "analysis/runs/setup/ui/analyse_project_dialog.h"
#include "analysis/runs/setup/ui/tone_label.h"

#include "../../../../runtimes/ui/scripted_runtime_driver.h"
#include "analysis/engine/setup/analysis_models.h"
#include "app/frame/app_dialog.h"
#include "counting_file_system.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/fading_switch.h"
#include "app/log/fire_and_forget.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "runtimes/setup/setup_installer.h"
#include "support/accessible_alerts.h"
#include "support/loaded_ai_settings.h"
#include "support/scripted_file_picker.h"
#include "support/wait_until.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// A runtime that answers only once the test lets it: until then its set-up stays at checking.
class GatedRuntimeDriver : public runtimes::test::ScriptedRuntimeDriver {
 public:
  // Used as a one-way signal: cancelling it opens the gate, and later calls then answer without
  // waiting.
  std::shared_ptr<CancelToken> gate = CancelToken::create();

  QCoro::Task<bool> isReachable(QString, std::shared_ptr<CancelToken>) override {
    // The copied pointer keeps the token alive while the coroutine is suspended, even if `gate` is
    // replaced. The check before the wait is needed because a signal emitted earlier would not
    // resume it.
    std::shared_ptr<CancelToken> waiting = gate;
    if (!waiting->isCancelled()) co_await qCoro(waiting.get(), &CancelToken::cancelled);
    co_return reachable;
  }
};

// A runtime already installed here: the set-up only waits for it to answer.
class InstalledRuntime : public runtimes::SetupInstaller {
 public:
  QCoro::Task<bool> isInstalled() override { co_return true; }
  bool countsReachableAsInstalled() const override { return true; }
  QCoro::AsyncGenerator<runtimes::InstallProgress> install(CancelScope&) override {
    // The co_return below is not reached, but it makes this function a coroutine, as its generator
    // type needs. The failure therefore comes out when the generator is iterated, not when
    // install() is called.
    throw runtimes::InstallFailed("nothing to install");
    co_return;
  }
  QCoro::Task<> startService(QString, std::optional<int>, const CancelScope&) override { co_return; }
};

// One request to download a model, recorded when the opener is called so that a test can check it
// afterwards.
struct DownloadShown {
  QString endpoint;
  QString runtimeId;
  std::optional<QString> model;
};

// The dialog over a window, on a real folder and a real runtime set-up; the model's presence,
// the stored pace, the maps of the folder and the start are the test's.
class AnalyseProjectDialogTest : public ::testing::Test {
 protected:
  AnalyseProjectDialogTest() {
    QDir(folder.path()).mkpath("src");
    for (const char* name : {"src/main.cpp", "src/shop.cpp", "README.md"}) {
      QFile file(folder.filePath(name));
      file.open(QIODevice::WriteOnly);
      file.write("int main() { return 0; }\n");
    }
    window.resize(1000, 800);
    window.show();
  }
  ~AnalyseProjectDialogTest() override {
    if (dialog) {
      dialog->done(QDialog::Rejected);
      // Left to its parent, the dialog would go only with `window`, which is destroyed after `ai`,
      // `picker` and `provisioners`, though the dialog's services point to them.
      delete dialog;
    }
    // Opening the gate lets a set-up that still waits for the runtime run on. The predicate below
    // is never true, so the wait just gives the event loop 50 ms to finish such coroutines while
    // the driver and the provisioners still exist.
    driver.gate->cancel(QStringLiteral("done"));
    test::waitUntil([] { return false; }, 50ms);
  }

  // The lambdas read `presence`, `existingMaps` and `startRefusal` at each call, so a change made
  // after open() counts from the next call on. `fileSystem` is copied here, so a test that wants
  // another one must set it before open().
  AnalyseProjectDialogServices services() {
    AnalyseProjectDialogServices s;
    s.aiSettings = &ai;
    s.filePicker = &picker;
    s.fileSystem = fileSystem;
    s.lastFolderStore.read = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    s.lastFolderStore.save = [](QString) -> QCoro::Task<> { co_return; };
    s.mapsOfFolderFunction = [this](QString, std::optional<QString>) { return existingMaps; };
    s.modelAndPace.readPace = [](QString, QString) -> QCoro::Task<std::optional<PaceRecord>> { co_return std::nullopt; };
    s.modelAndPace.checkModel = [this](QString, QString, QString) -> QCoro::Task<AnalysisModelPresence> {
      ++modelChecks;
      co_return presence;
    };
    s.runtimeSetup = runtimeSetupOf(provisioners);
    s.startNew = [this](std::shared_ptr<AnalysisProject>, QString, AnalysisLimits, AiSettings) -> ActionOutcome {
      ++starts;
      // Each start is refused, so the dialog stays open and a test can try again.
      return ActionRefused{startRefusal};
    };
    return s;
  }
  AnalyseProjectDialogOpeners openers() {
    AnalyseProjectDialogOpeners o;
    o.downloadModelAndShow = [this](QWidget* over, QString endpoint, QString runtimeId,
                                    std::optional<QString> model) -> QCoro::Task<> {
      EXPECT_EQ(over, dialog);
      downloads.push_back({endpoint, runtimeId, model});
      co_return;
    };
    o.openAiSettings = [this](QWidget*) -> QCoro::Task<> {
      ++settingsOpened;
      co_return;
    };
    o.provisioner = [this](const QString& runtimeId) -> runtimes::RuntimeProvisioner& {
      return provisioners.provisionerFor(runtimeId);
    };
    return o;
  }
  // Returns with the first model check answered, so a test does not begin among the reasons shown
  // during checking. It overwrites `dialog`, so a test that opens a second one must delete the
  // first beforehand.
  AnalyseProjectDialog& open() {
    dialog = new AnalyseProjectDialog(services(), openers(), &window);
    dialog->show();
    EXPECT_TRUE(test::waitUntil([&] { return dialog->state().modelPresence().has_value(); }));
    return *dialog;
  }
  // The estimate and the lookup of existing maps arrive separately, so both are waited for.
  // ASSERT_TRUE leaves only this function: after a time-out the calling test goes on.
  void chooseFolder() {
    fireAndForget(dialog->state().chooseFolder(folder.path()));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->state().view().estimate.has_value() && dialog->state().fields().existingMaps; }));
  }
  template <typename Widget = QWidget>
  Widget* find(const QString& name) const {
    return dialog->findChild<Widget*>(name);
  }
  // isVisibleTo counts hidden parents below the dialog but not the dialog's own state, so a piece
  // can count as shown in a closed dialog. A widget that does not exist counts as not shown.
  bool shown(const QString& name) const {
    QWidget* widget = find(name);
    return widget && widget->isVisibleTo(dialog);
  }

  QTemporaryDir folder;
  QWidget window;
  AiSettingsSource ai{test::loadedAiSettings(QStringLiteral("ollama"), QStringLiteral("llama3.2"),
                                             QStringLiteral("http://127.0.0.1:11434"))};
  test::ScriptedFilePicker picker;
  // Declared before `provisioners`, whose factory hands out its address: members are destroyed in
  // reverse order, so the driver outlives them.
  GatedRuntimeDriver driver;
  runtimes::RuntimeProvisioners provisioners{[this](const QString& runtimeId) {
    return std::make_unique<runtimes::RuntimeProvisioner>(
        runtimes::RuntimeProvisioner::Services{
            .providerId = runtimeId, .driver = &driver, .installer = std::make_shared<InstalledRuntime>()});
  }};
  std::shared_ptr<const ProjectFileSystem> fileSystem = localFileSystem();
  AnalysisModelPresence presence = AnalysisModelPresence::present;
  QList<FolderMapEntry> existingMaps;
  QString startRefusal = QStringLiteral("The model is in use.");
  int modelChecks = 0;
  int starts = 0;
  int settingsOpened = 0;
  std::vector<DownloadShown> downloads;
  AnalyseProjectDialog* dialog = nullptr;
};

TEST_F(AnalyseProjectDialogTest, TheWindowsWidthDecidesTheSizeUntilTheToggleIsUsed) {
  struct Case {
    QSize window;
    bool expanded;
    QSize size;
  };
  // A window 599 wide is filled; from 600 on the dialog keeps clear of the edges. 600 gives 600 -
  // 32 = 568, while 1000 and 1400 both give 688, so the width stops growing there. The window 500
  // high leaves 436, which is 64 less than the window.
  const Case cases[] = {
      {{599, 700}, true, {599, 700}},
      {{600, 700}, false, {568, int(computeDialogHeight({600, 700}, 0.9, 440, 960))}},
      {{1400, 1200}, false, {688, 960}},
      {{1000, 500}, false, {688, 436}},
  };
  for (const Case& c : cases) {
    window.resize(c.window);
    open();
    EXPECT_EQ(dialog->isExpanded(), c.expanded) << c.window.width();
    EXPECT_EQ(dialog->size(), c.size) << c.window.width() << "x" << c.window.height();
    dialog->done(QDialog::Rejected);
    delete dialog;
    dialog = nullptr;
  }

  window.resize(599, 700);
  open();
  auto* toggle = find<ExpandToggleButton>("expand_toggle");
  ASSERT_NE(toggle, nullptr);
  toggle->click();
  EXPECT_FALSE(dialog->isExpanded());
  // The same 32 comes off as in the cases above: 599 - 32 = 567.
  EXPECT_EQ(dialog->width(), 567);
  // The user's choice stands when the window changes.
  window.resize(580, 700);
  QCoreApplication::processEvents();
  // 580 is below 600, where an untouched dialog would fill the window, so staying small shows that
  // the toggle outweighs the width.
  EXPECT_FALSE(dialog->isExpanded());
  window.resize(1000, 800);
  QCoreApplication::processEvents();
  toggle->click();
  EXPECT_TRUE(dialog->isExpanded());
  // By its width alone the dialog would be 688 wide here; the toggle makes it fill the window.
  EXPECT_EQ(dialog->size(), QSize(1000, 800));
}

TEST_F(AnalyseProjectDialogTest, TheDividerShowsOnlyWhileTheBodyIsScrolledFromItsTop) {
  // A window this low leaves the body too little height for the whole form, so there is something
  // to scroll.
  window.resize(1000, 500);
  open();
  chooseFolder();
  QScrollBar* bar = dialog->body()->verticalScrollBar();
  // The scroll bar gets its range only when the layout has run, and until then setValue() would be
  // held at 0.
  ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; }));
  auto* divider = find<FadingSwitch>("ca_scroll_divider");
  ASSERT_NE(divider, nullptr);
  EXPECT_TRUE(divider->isFaded());
  bar->setValue(bar->maximum());
  EXPECT_FALSE(divider->isFaded());
  bar->setValue(0);
  EXPECT_TRUE(divider->isFaded());
}

TEST_F(AnalyseProjectDialogTest, TheBodyListsItsPiecesInOrderAndTheReasonsAsTheyStand) {
  open();
  const QStringList order = {"ca_intro", "ca_btn_pick_folder", "ca_repo_summary", "ca_lens_list", "ca_model_row",
                             "ca_budget_summary", "ca_privacy", "ca_blocked_reason", "ca_start_problem"};
  QWidget* form = find("ca_form");
  ASSERT_NE(form, nullptr);
  int last = -1;
  for (const QString& name : order) {
    // A piece may sit in a nested container, so the loop climbs to the ancestor directly under
    // ca_form, the only kind of widget that the form layout's indexOf can find. Each listed name
    // must lie within the form, as the climb ends only there. Strictly rising positions also show
    // that no two pieces share one such ancestor.
    QWidget* piece = find(name);
    ASSERT_NE(piece, nullptr) << name.toStdString();
    while (piece->parentWidget() != form) piece = piece->parentWidget();
    const int at = form->layout()->indexOf(piece);
    EXPECT_GT(at, last) << name.toStdString();
    last = at;
  }
  EXPECT_EQ(find<QLabel>("ca_intro")->text(),
            "Reads a project folder and builds a map of it, level by level. You can stop at any time; what is built stays.");

  // No folder: the only reason, Analyse off, no summary or estimate.
  auto* reasons = find("ca_blocked_reason");
  EXPECT_TRUE(shown("ca_blocked_reason"));
  QStringList texts;
  for (QLabel* label : reasons->findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  EXPECT_EQ(texts, QStringList{"Choose a project folder."});
  EXPECT_FALSE(find<QPushButton>("ca_btn_analyse")->isEnabled());
  EXPECT_FALSE(shown("ca_repo_summary"));
  EXPECT_FALSE(shown("ca_budget_summary"));
  EXPECT_FALSE(shown("ca_btn_stop_start"));

  // A folder read: the summary and the estimate come, the reasons go and Analyse is on.
  chooseFolder();
  EXPECT_TRUE(shown("ca_repo_summary"));
  EXPECT_TRUE(shown("ca_budget_summary"));
  EXPECT_FALSE(shown("ca_blocked_reason"));
  EXPECT_TRUE(find<QPushButton>("ca_btn_analyse")->isEnabled());
  EXPECT_EQ(find<QPushButton>("ca_btn_analyse")->text(), "Analyse");

  // A refused start shows its message in the error line.
  find<QPushButton>("ca_btn_analyse")->click();
  ASSERT_TRUE(test::waitUntil([&] { return shown("ca_start_problem"); }));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(find<QLabel>("ca_start_problem")->text(), "The model is in use.");
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AnalyseProjectDialogTest, EachChangeOfTheEstimateTheReasonsAndTheStartProblemIsAnnouncedOnce) {
  // Made before open(), so that alerts raised while the dialog opens are counted too.
  test::AccessibleAlerts alerts;
  open();
  // These are running totals, not counts since the last call, so each expected number includes the
  // earlier ones: ca_blocked_reason goes from 1 to 2 and ends at 4.
  const auto counts = [&] {
    QMap<QString, int> by;
    for (const char* name : {"ca_budget_summary", "ca_blocked_reason", "ca_start_problem"}) by[name] = alerts.from(find(name));
    return by;
  };
  // Opening checks the model: the reasons it opened with are no change; the answer changes them once.
  EXPECT_EQ(counts().value("ca_blocked_reason"), 1);
  EXPECT_EQ(counts().value("ca_budget_summary"), 0);

  // "Still reading the folder…", then none (nothing is read out for none); the estimate appears.
  chooseFolder();
  EXPECT_EQ(counts().value("ca_blocked_reason"), 2);
  EXPECT_EQ(counts().value("ca_budget_summary"), 1);

  // A choice that leaves the estimate as it is announces nothing; one that changes it, once.
  const QString before = dialog->state().view().estimate.value_or(QString());
  dialog->state().chooseMapLanguage(QStringLiteral("German"));
  EXPECT_EQ(counts().value("ca_budget_summary"), 1);
  dialog->state().chooseDepth(AnalysisDepth::deep);
  // Guards the next check: if the deep estimate had the same text, a count of 2 would mean that an
  // unchanged estimate was announced again.
  ASSERT_NE(dialog->state().view().estimate.value_or(QString()), before);
  EXPECT_EQ(counts().value("ca_budget_summary"), 2);

  // Each refused start shows its problem once; the problem is cleared when the next start begins.
  for (int start = 1; start <= 2; ++start) {
    find<QPushButton>("ca_btn_analyse")->click();
    // Waiting for the number of starts as well keeps the second round from passing on the first
    // round's message, which may still be shown just after the click.
    ASSERT_TRUE(test::waitUntil([&] { return starts == start && shown("ca_start_problem"); }));
    EXPECT_EQ(counts().value("ca_start_problem"), start);
  }
  // A lens choice clears it: nothing is read out for an empty line.
  dialog->state().chooseLens(AnalysisLens::features);
  EXPECT_FALSE(shown("ca_start_problem"));
  EXPECT_EQ(counts().value("ca_start_problem"), 2);

  // The model going missing brings its reason.
  presence = AnalysisModelPresence::missing;
  fireAndForget(dialog->state().refreshModelAndPace());
  ASSERT_TRUE(test::waitUntil([&] { return shown("ca_blocked_reason"); }));
  EXPECT_EQ(counts().value("ca_blocked_reason"), 4) << "checking, then the missing model";
}

TEST_F(AnalyseProjectDialogTest, WhileTheRuntimeSetUpRunsTheDialogHasNoCloseAndIgnoresEscape) {
  presence = AnalysisModelPresence::missing;
  open();
  chooseFolder();
  auto* close = find<QToolButton>("dialog_close");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisibleTo(dialog));
  auto* getModel = find<QPushButton>("ca_btn_get_model");
  ASSERT_NE(getModel, nullptr);
  // The gate is still closed, so the set-up stays at checking and its card remains up while the
  // ways of closing are tried.
  getModel->click();
  ASSERT_TRUE(test::waitUntil([&] { return shown("ca_provision_body"); }));

  // The card stands in place of the form and the action bar; nothing dismisses the dialog.
  EXPECT_FALSE(find("ca_form")->isVisibleTo(dialog));
  EXPECT_FALSE(find("dialog_action_bar")->isVisibleTo(dialog));
  EXPECT_FALSE(close->isVisibleTo(dialog));
  // Keys, reject() and close() enter the dialog by different ways, so blocking one would not block
  // the others. The events are processed before the check so that a queued close would show.
  QTest::keyClick(dialog, Qt::Key_Escape);
  QTest::keyClick(dialog, Qt::Key_Back);
  dialog->reject();
  dialog->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->state().shown());

  // The runtime answers without the model: its download starts over the dialog, the form returns.
  driver.gate->cancel(QStringLiteral("answer"));
  ASSERT_TRUE(test::waitUntil([&] { return !downloads.empty(); }));
  EXPECT_EQ(downloads.front().endpoint, "http://127.0.0.1:11434");
  EXPECT_EQ(downloads.front().runtimeId, "ollama");
  EXPECT_EQ(downloads.front().model, defaultAnalysisModel("ollama"));
  ASSERT_TRUE(test::waitUntil([&] { return shown("ca_form"); }));
  EXPECT_FALSE(shown("ca_provision_body"));
  EXPECT_TRUE(find("dialog_action_bar")->isVisibleTo(dialog));
  EXPECT_TRUE(close->isVisibleTo(dialog));
  // The Escape that was ignored during the set-up works again, so the block ends with the set-up
  // and not with the dialog.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->state().shown()) << "the set-up was left";
}

TEST_F(AnalyseProjectDialogTest, OpenSettingsAsksTheRuntimeAgainOnceTheyClose) {
  // A runtime on another computer that does not answer: the way out is Settings.
  ai.set(test::loadedAiSettings(QStringLiteral("ollama"), QStringLiteral("llama3.2"), QStringLiteral("http://192.168.1.20:11434")));
  presence = AnalysisModelPresence::unreachable;
  // The address and the presence are set beforehand, because the check made on opening decides
  // which way out the dialog offers.
  open();
  auto* settings = find<QPushButton>("ca_btn_open_ai_settings");
  ASSERT_NE(settings, nullptr);
  // Opening has already asked once, so only a count above this one shows a new check.
  const int before = modelChecks;
  // The stub opener finishes at once, which to the dialog means that Settings have closed; the new
  // check has to follow from that.
  settings->click();
  ASSERT_TRUE(test::waitUntil([&] { return modelChecks > before; }));
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(AnalyseProjectDialogTest, OpenItClosesTheDialogWithTheMapToOpen) {
  MapAnalysisOverview overview;
  overview.mapId = QStringLiteral("m7");
  existingMaps = {FolderMapEntry{QStringLiteral("Shop"), overview}};
  open();
  chooseFolder();
  ASSERT_TRUE(shown("ca_existing_map_notice"));
  find<QPushButton>("ca_existing_open")->click();
  EXPECT_FALSE(dialog->isVisible());
  // Closing hides the dialog without deleting it, so the result can still be read. It joins the
  // overview's mapId with the text of the entry.
  EXPECT_EQ(dialog->mapToOpen(), (MapToOpen{QStringLiteral("m7"), QStringLiteral("Shop")}));
}

TEST_F(AnalyseProjectDialogTest, ClosingDuringAHeldReadKeepsTheWindowAliveAndShowsNoSummary) {
  auto held = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  // Replaced before open(), which copies this pointer into the services; a later change would not
  // reach the dialog.
  fileSystem = held;
  open();
  held->holdReads();
  // Called directly instead of through chooseFolder(), which would wait for an estimate that a
  // held read cannot give.
  fireAndForget(dialog->state().folderField().takeFolder(folder.path(), false));
  ASSERT_TRUE(test::waitUntil([&] { return dialog->state().fields().reading; }));
  // `reading` may be set before the worker reaches the disk, so this waits until a read is really
  // held and Escape has something to stop.
  held->waitForHeldRead();
  // The read waits on a worker: the window goes on answering meanwhile.
  bool fired = false;
  // The timer fires only if the event loop is running; a read that blocked the window's thread
  // would keep `fired` false.
  QTimer::singleShot(10ms, [&] { fired = true; });
  ASSERT_TRUE(test::waitUntil([&] { return fired; }, 2s));
  EXPECT_TRUE(shown("ca_repo_reading"));

  // The copied pointer keeps the token readable after closing, whatever happens to the field.
  const std::shared_ptr<CancelToken> read = dialog->state().fields().folderReadStop;
  ASSERT_NE(read, nullptr);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(read->isCancelled());
  EXPECT_EQ(read->reason(), "the set-up was left");
  held->releaseReads();
  // The predicate is never true, so this is 100 ms of event loop after the release: time in which
  // a result that was wrongly kept would arrive.
  test::waitUntil([] { return false; }, 100ms);
  EXPECT_FALSE(dialog->state().fields().scanResult.has_value()) << "the stopped read shows nothing";
}

// The label may keep a height it has worked out, and must drop it when the text, font, margins or
// wrapping change. The width is 120 throughout, so a height kept too long would come back
// unchanged and fail the next comparison.
TEST(ToneLabelTest, AKeptHeightGoesWithTheTextTheFontAndTheMargins) {
  ToneLabel label(QStringLiteral("short"), QStringLiteral("label"));
  const int one = label.heightForWidth(120);
  EXPECT_EQ(label.heightForWidth(120), one);
  label.setText(QStringLiteral("a much longer text that wraps over several lines at this narrow width"));
  const int several = label.heightForWidth(120);
  EXPECT_GT(several, one);
  QFont larger = label.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  label.setFont(larger);
  EXPECT_GT(label.heightForWidth(120), several);
  const int before = label.heightForWidth(120);
  label.setContentsMargins(0, 10, 0, 10);
  // 10 above and 10 below add 20. The side margins stay 0, so the text wraps as before and nothing
  // else changes the height.
  EXPECT_EQ(label.heightForWidth(120), before + 20);
  label.setWordWrap(false);
  // `before` was taken without margins, so a single line plus the 20 of margins must still be
  // lower than the wrapped text alone.
  EXPECT_LT(label.heightForWidth(120), before);
}

} // namespace
} // namespace corvane
