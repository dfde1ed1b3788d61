// Writes screenshots of the analyse-a-project dialog's pieces, light and dark, into the folder
// given as the first argument, for looking at by eye; not a test.
#include "analysis/runs/formats/run_estimate.h"
#include "analysis/runs/setup/ui/analysis_model_row.h"
#include "analysis/runs/setup/ui/depth_chooser.h"
#include "analysis/runs/setup/ui/existing_analyses_notice.h"
#include "analysis/runs/setup/ui/folder_scan_summary.h"
#include "analysis/runs/setup/ui/lens_chooser.h"
#include "analysis/runs/setup/ui/map_language_field.h"
#include "analysis/runs/setup/ui/model_provisioning_card.h"
#include "analysis/runs/setup/ui/project_folder_field.h"
#include "analysis/runs/setup/ui/run_estimate_line.h"
#include "analysis/runs/setup/ui/subproject_chooser.h"
#include "app/log/fire_and_forget.h"
#include "app/ui/theme.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "folder_map_sample.h"
#include "screenshots_main.h"
#include "scripted_runtime_driver.h"
#include "waiting_installer.h"
#include "support/loaded_ai_settings.h"
#include "support/wait_until.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Waits a fixed time, because the callers here have no condition to wait on that says layout and
// painting are done.
void settle() { test::settleFor(250ms); }

// Lays `piece` on the window's ground at `width` (plus a margin) and saves it as it is painted.
void shoot(const QString& path, QWidget* piece, int width = 560, const std::function<void(QWidget&)>& before = {}) {
  // The layout makes `piece` a child of this page, so the page deletes it on return. Callers hand
  // over a bare `new` and must not touch the pointer after shoot().
  QWidget page;
  page.setAutoFillBackground(true);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(16, 16, 16, 16);
  column->addWidget(piece);
  // The 32 pixels are the two 16 pixel margins, so the piece itself gets exactly `width`: 560
  // makes a page of 592. The height of 200 is provisional and is replaced below.
  page.resize(width + 32, 200);
  page.show();
  settle();
  // Runs once the page is laid out and before its height is measured, so whatever `before` opens
  // still fits in the picture.
  if (before) before(page);
  // Qt answers -1 when nothing in the layout trades height for width; the size hint's height is
  // used then.
  const int height = page.heightForWidth(width + 32);
  page.resize(width + 32, height > 0 ? height : page.sizeHint().height());
  settle();
  page.grab().save(path);
}

// The figures agree with each other: 903 + 210 + 60 + 35 gives the 1'208 source files, with the 80
// Markdown files left out, while the lines of all five languages, Markdown included, add up to
// 186'240. Change one figure and its total has to follow.
ProjectSurvey shopSurvey() {
  ProjectSurvey survey;
  survey.filesRead = 1'412;
  survey.lines = 186'240;
  survey.sourceFiles = 1'208;
  survey.languages = {{"TypeScript", 903, 140'000}, {"Go", 210, 30'000}, {"Rust", 60, 9'000}, {"Python", 35, 4'000}, {"Markdown", 80, 3'240}};
  survey.skipped = {{"denied", 14}, {"secret", 2}, {"too_large", 3}, {"binary", 41}, {"outside_root", 1}, {"fifo", 2}};
  return survey;
}

FolderScanData shopScan() {
  FolderScanData scan{.survey = shopSurvey(), .limits = sandboxLimits()};
  // The samples are shorter than the survey's counts: 12 names stand for 14 denied entries, and
  // kinds such as binary have a count but no names.
  scan.samples.denied = {"node_modules", "dist", ".git", "build", "coverage", "target", ".venv", "vendor", ".next", "out",
                         ".cache", "tmp"};
  scan.samples.secret = {".env", "deploy/id_rsa"};
  // Gives 25 entries: apps/storefront, apps/admin, then packages/lib-02 to packages/lib-24, padded
  // to two digits. The last number falls by 14 each time, from 400 to 400 - 24 * 14 = 64; it would
  // drop below zero from i = 29 on.
  for (int i = 0; i < 25; ++i)
    scan.subprojects.push_back({i < 2 ? QStringLiteral("apps/%1").arg(i == 0 ? "storefront" : "admin")
                                      : QStringLiteral("packages/lib-%1").arg(i, 2, 10, QLatin1Char('0')),
                                i % 3 == 0 ? QStringLiteral("go.mod") : QStringLiteral("package.json"), 400 - i * 14});
  return scan;
}

// Wraps provision() in a plain Task<> that drops its result, ready for fireAndForget. The
// coroutine keeps the bare pointer while it is suspended, so the provisioner has to outlive it.
QCoro::Task<> provisioned(runtimes::RuntimeProvisioner* provisioner) {
  co_await provisioner->provision(QStringLiteral("http://127.0.0.1:11434"), QStringLiteral("qwen3.8:27b"));
}

void shootAll(const QString& folder, bool dark) {
  // The palette belongs to the whole application, so it is set and given time to spread before the
  // first piece is built.
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  settle();
  // The suffix keeps the light and the dark picture of a piece apart in the same folder.
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  const auto path = [&](const QString& name) { return QDir(folder).filePath(name + suffix); };
  // Begins with the home directory of the account that runs this, so the path differs between
  // machines.
  const QString shop = QDir::homePath() + QStringLiteral("/code/clients/northwind/shop-platform");

  for (const auto& [name, values] :
       {std::pair{"field-empty", ProjectFolderField::Values{}},
        std::pair{"field-folder", ProjectFolderField::Values{.folder = shop}},
        std::pair{"field-problem", ProjectFolderField::Values{.folder = shop, .problem = RepoFolderProblem::notADirectory}},
        std::pair{"field-picking", ProjectFolderField::Values{.folder = shop, .picking = true}}}) {
    auto* field = new ProjectFolderField({});
    field->setValues(values);
    shoot(path(QString::fromLatin1(name)), field);
  }
  {
    auto* field = new ProjectFolderField({});
    field->setValues({.folder = shop, .problem = RepoFolderProblem::unreadable});
    shoot(path(QStringLiteral("field-narrow")), field, 340);
  }

  // setShown() is not called here, so the picture has the summary in the state it starts in.
  shoot(path(QStringLiteral("summary-reading")), new FolderScanSummary);
  {
    auto* summary = new FolderScanSummary;
    summary->setShown(FolderScanRefused{QStringLiteral("empty")});
    shoot(path(QStringLiteral("summary-refused")), summary);
  }
  {
    auto* summary = new FolderScanSummary;
    FolderScanData scan = shopScan();
    // Each call of shopScan() builds a new scan, so marking this one as truncated leaves the other
    // pictures alone.
    scan.survey.truncated = true;
    summary->setShown(scan);
    // The expander is found by object name once the page is shown, so a rename in the widget has
    // to be repeated here.
    shoot(path(QStringLiteral("summary-skips-open")), summary, 560,
          [](QWidget& page) { page.findChild<QToolButton*>(QStringLiteral("ca_skipped_expander"))->click(); });
  }

  {
    auto* chooser = new SubprojectChooser({});
    const FolderScanData scan = shopScan();
    // Passes the full list of 25, with the path of its second entry as the chosen one.
    chooser->setValues(scan.subprojects, scan.survey.sourceFiles, QStringLiteral("apps/admin"));
    shoot(path(QStringLiteral("subprojects")), chooser);
  }

  // The same sample map is behind all three pictures; they differ in the lens and in the starting
  // flag.
  for (const auto& [name, lens, starting] :
       {std::tuple{"existing-map", AnalysisLens::features, false}, std::tuple{"existing-map-lens-taken", AnalysisLens::architecture, false},
        std::tuple{"existing-map-starting", AnalysisLens::features, true}}) {
    auto* notice = new ExistingAnalysesNotice({});
    notice->setValues(testing::shopPlatformMap(), lens, 1, starting);
    shoot(path(QString::fromLatin1(name)), notice);
  }

  // LensChooser changes from one column to two at 480 pixels, so these widths show both
  // arrangements.
  for (int width : {560, 400}) {
    auto* lenses = new LensChooser(AnalysisLens::datamodel, {});
    shoot(path(QStringLiteral("lenses-%1").arg(width)), lenses, width);
  }
  {
    auto* depth = new DepthChooser({});
    depth->setValues(AnalysisLens::architecture, AnalysisDepth::standard);
    shoot(path(QStringLiteral("depth")), depth);
    auto* flat = new DepthChooser({});
    // This made-up lens has two levels, so Overview already reaches the last one. Asking for Deep
    // therefore shows Overview as chosen, with the two deeper segments off and a note explaining
    // each.
    flat->setValues(LensInfo{AnalysisLens::features, "Flat", {"list", "entry"}, "has"}, AnalysisDepth::deep);
    shoot(path(QStringLiteral("depth-lens-ends-early")), flat);
  }
  {
    auto* language = new MapLanguageField({});
    language->setLanguage(QStringLiteral("German"));
    shoot(path(QStringLiteral("language")), language);
  }

  const AiSettings local = test::loadedAiSettings("ollama", "qwen3.8:27b");
  // The address is another computer's, which changes what an unreachable model offers: checking
  // again or opening Settings, where the local one offers to set up Ollama.
  const AiSettings remote = test::loadedAiSettings("lmstudio", "qwen/qwen3.8-27b", "http://192.168.1.5:1234/v1");
  using Presence = AnalysisModelPresence;
  // The states come from analysisModelStatus() and are not filled in by hand, so the pictures
  // follow its rules. With local settings an empty presence gives the checking state, and a
  // missing model with a running download gives the downloading one.
  for (const auto& [name, state] :
       {std::pair{"model-settings-loading", analysisModelStatus(AiSettings::defaults(), {}, {}, {})},
        std::pair{"model-hosted", analysisModelStatus(test::loadedAiSettings("anthropic", "claude"), {}, {}, {})},
        std::pair{"model-not-configured", analysisModelStatus(test::loadedAiSettings("custom", ""), {}, {}, {})},
        std::pair{"model-checking", analysisModelStatus(local, {}, {}, {})},
        std::pair{"model-ready", analysisModelStatus(local, Presence::present, {}, {})},
        std::pair{"model-unreachable-here", analysisModelStatus(local, Presence::unreachable, {}, {})},
        std::pair{"model-unreachable-there", analysisModelStatus(remote, Presence::unreachable, {}, {})},
        std::pair{"model-not-installed", analysisModelStatus(local, Presence::missing, {}, {})},
        std::pair{"model-downloading", analysisModelStatus(local, Presence::missing, {}, ModelDownloadStatus::running)},
        std::pair{"model-window-too-small",
                  analysisModelStatus(local, Presence::present,
                                      QStringLiteral("The context window this model gets on this computer is too small to analyse a codebase."), {})}}) {
    auto* row = new AnalysisModelRow({});
    row->setState(state);
    shoot(path(QString::fromLatin1(name)), row);
  }

  {
    auto* estimate = new RunEstimateLine;
    // The last number is 240 here; the whole form below uses 1'208, the survey's count of source
    // files.
    estimate->setEstimate(estimateRun(AnalysisDepth::standard, AnalysisLimits{}, std::nullopt, 240));
    shoot(path(QStringLiteral("estimate")), estimate);
  }

  // Every piece in the dialog's order, to see them together, wide and narrow.
  for (int width : {640, 360}) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    // shoot() already adds a margin, so the form has none of its own and its pieces get the full
    // `width`.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* field = new ProjectFolderField({});
    field->setValues({.folder = shop});
    column->addWidget(field);
    auto* summary = new FolderScanSummary;
    summary->setShown(shopScan());
    column->addWidget(summary);
    auto* chooser = new SubprojectChooser({});
    std::vector<Subproject> few = shopScan().subprojects;
    // Keeps the first three entries, the two apps and packages/lib-02, so the list does not
    // dominate the form.
    few.resize(3);
    chooser->setValues(few, 1'208, std::nullopt);
    column->addWidget(chooser);
    auto* notice = new ExistingAnalysesNotice({});
    notice->setValues(testing::shopPlatformMap(), AnalysisLens::architecture, 0, false);
    column->addWidget(notice);
    // At 640 this stands in two columns, at 360 in one.
    column->addWidget(new LensChooser(AnalysisLens::architecture, {}));
    auto* depth = new DepthChooser({});
    depth->setValues(AnalysisLens::architecture, AnalysisDepth::standard);
    column->addWidget(depth);
    auto* language = new MapLanguageField({});
    language->setLanguage(QStringLiteral("English"));
    column->addWidget(language);
    auto* row = new AnalysisModelRow({});
    row->setState(analysisModelStatus(local, Presence::missing, {}, {}));
    column->addWidget(row);
    auto* estimate = new RunEstimateLine;
    estimate->setEstimate(estimateRun(AnalysisDepth::standard, AnalysisLimits{}, std::nullopt, 1'208));
    column->addWidget(estimate);
    shoot(path(QStringLiteral("form-%1").arg(width)), form, width);
  }

  {
    // Declared before the provisioner, which is given its address, so that it is destroyed after
    // it.
    runtimes::test::ScriptedRuntimeDriver driver;
    driver.reachable = false;
    runtimes::RuntimeProvisioner provisioner(
        {.providerId = QStringLiteral("ollama"), .driver = &driver, .installer = std::make_shared<runtimes::test::WaitingInstaller>()});
    // Not waited for: the picture needs the installation still under way.
    fireAndForget(provisioned(&provisioner));
    test::waitUntil([&] { return provisioner.state().phase == runtimes::ProvisionPhase::installing; }, 5s);
    // The card refers to the provisioner, and shoot() deletes the card on return, before the
    // provisioner is stopped and destroyed.
    auto* card = new ModelProvisioningCard(provisioner, QStringLiteral("qwen3.8:27b"), QStringLiteral("http://127.0.0.1:11434"), {});
    shoot(path(QStringLiteral("setup-card")), card);
    fireAndForget(provisioner.stop());
    // The coroutine started above still points at the provisioner, so the scope must not end while
    // the installation runs or is being canceled. The settle() after it gives the last resumed
    // steps time to finish.
    test::waitUntil([&] { return provisioner.state().phase != runtimes::ProvisionPhase::installing &&
                                 provisioner.state().phase != runtimes::ProvisionPhase::canceling; }, 5s);
    settle();
  }
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
