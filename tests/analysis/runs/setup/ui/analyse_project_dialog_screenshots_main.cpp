// Writes screenshots of the analyse-a-project dialog, light and dark, into the folder given as the
// first argument, for looking at by eye; not a test. Run it under Xvfb.
#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/runs/setup/ui/analyse_project_dialog.h"
#include "app/log/fire_and_forget.h"
#include "app/ui/theme.h"
#include "counting_file_system.h"
#include "folder_map_sample.h"
#include "project_fixture.h"
#include "runtimes/setup/runtime_provisioner.h"
#include "screenshots_main.h"
#include "scripted_runtime_driver.h"
#include "waiting_installer.h"
#include "support/loaded_ai_settings.h"
#include "support/wait_until.h"

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Waits a fixed 300 ms, for changes on screen that offer no condition to wait for.
void settle() { test::settleFor(300ms); }

// One dialog over a window of its own, on the services a scene sets.
struct Scene {
  QSize window{1000, 1060};
  AnalysisModelPresence presence = AnalysisModelPresence::present;
  QList<FolderMapEntry> maps;
  std::shared_ptr<const ProjectFileSystem> files = localFileSystem();
  // Null unless a scene needs a running job. The scene's block owns the registry, which must
  // outlive the Shot.
  AiJobRegistry* jobs = nullptr;
  // Returned for each start that reaches startNew, so no scene runs an analysis.
  QString refusal = QStringLiteral("The model is in use.");
};

// Builds the dialog on stub services, drives it and grabs it into a file. The constructor returns
// once the model check has answered, or after 5 s, so a scene begins with a dialog at rest. The
// services and openers point into this object, so it must not move while the dialog lives.
class Shot {
 public:
  explicit Shot(const Scene& scene) : scene_(scene) {
    window_.setAutoFillBackground(true);
    window_.resize(scene.window);
    window_.show();
    AnalyseProjectDialogServices services;
    services.aiSettings = &ai_;
    services.jobs = scene.jobs;
    services.fileSystem = scene.files;
    services.systemLocaleName = QStringLiteral("en_US");
    services.lastFolderStore.read = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    services.lastFolderStore.save = [](QString) -> QCoro::Task<> { co_return; };
    // Maps, presence and refusal are captured by value because the scene may be a temporary, as in
    // `Shot shot({})`, which is gone once the constructor returns.
    services.mapsOfFolderFunction = [maps = scene.maps](QString, std::optional<QString>) { return maps; };
    services.modelAndPace.readPace = [](QString, QString) -> QCoro::Task<std::optional<PaceRecord>> { co_return std::nullopt; };
    services.modelAndPace.checkModel = [presence = scene.presence](QString, QString, QString) -> QCoro::Task<AnalysisModelPresence> {
      co_return presence;
    };
    services.runtimeSetup = runtimeSetupOf(provisioners_);
    services.startNew = [refusal = scene.refusal](std::shared_ptr<AnalysisProject>, QString, AnalysisLimits, AiSettings) -> ActionOutcome {
      return ActionRefused{refusal};
    };
    AnalyseProjectDialogOpeners openers;
    openers.provisioner = [this](const QString& runtimeId) -> runtimes::RuntimeProvisioner& {
      return provisioners_.provisionerFor(runtimeId);
    };
    dialog_ = new AnalyseProjectDialog(std::move(services), std::move(openers), &window_);
    dialog_->show();
    // The presence comes from a coroutine; a picture taken before it answers would show the dialog
    // still checking the model.
    test::waitUntil([&] { return dialog_->state().modelPresence().has_value(); }, 5s);
    settle();
  }
  ~Shot() {
    for (auto& [id, provisioner] : made_) fireAndForget(provisioner->stop());
    dialog_->done(QDialog::Rejected);
    // Deleted by hand, since its parent window_ is declared before ai_, driver_ and provisioners_
    // and so is destroyed after them: left to the window, the dialog would outlive the settings it
    // points to.
    delete dialog_;
    settle();
  }

  AnalyseProjectDialog& dialog() { return *dialog_; }
  // The read and the lookup of existing maps end separately, so both are waited for. Pass false
  // for `untilRead` when the scene holds its reads: the wait could then only run to its 10 s
  // limit.
  void chooseFolder(const QString& folder, bool untilRead = true) {
    fireAndForget(dialog_->state().folderField().takeFolder(folder, false));
    if (untilRead) test::waitUntil([&] { return !dialog_->state().fields().reading && dialog_->state().fields().existingMaps; }, 10s);
    settle();
  }
  // Null when no child has that name and type, which is why the scenes test the result before they
  // click.
  template <typename Widget = QWidget>
  Widget* find(const QString& name) {
    return dialog_->findChild<Widget*>(name);
  }
  void save(const QString& path) {
    settle();
    dialog_->grab().save(path);
  }

 private:
  Scene scene_;
  QWidget window_;
  AiSettingsSource ai_{test::loadedAiSettings(QStringLiteral("ollama"), QStringLiteral("llama3.2"),
                                              QStringLiteral("http://127.0.0.1:11434"))};
  runtimes::test::ScriptedRuntimeDriver driver_;
  // Borrowed pointers, noted as each provisioner is made so that the destructor can stop it; the
  // objects themselves are handed to provisioners_.
  std::map<QString, runtimes::RuntimeProvisioner*> made_;
  runtimes::RuntimeProvisioners provisioners_{[this](const QString& runtimeId) {
    // With the runtime out of reach, a set-up begun by a click does not find one that answers, and
    // its card can be grabbed.
    driver_.reachable = false;
    auto made = std::make_unique<runtimes::RuntimeProvisioner>(runtimes::RuntimeProvisioner::Services{
        .providerId = runtimeId, .driver = &driver_, .installer = std::make_shared<runtimes::test::WaitingInstaller>()});
    made_[runtimeId] = made.get();
    return made;
  }};
  AnalyseProjectDialog* dialog_ = nullptr;
};

// The palette is set before any dialog is built. Each scene has a block of its own, in which the
// Shot is declared after the registry or file system it uses and is therefore destroyed before it.
void shootAll(const QString& folder, bool dark) {
  QApplication::setPalette(dark ? darkPalette() : lightPalette());
  settle();
  const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
  // With `dark` set, path("empty") gives empty-dark.png in the folder, so the light and dark
  // pictures do not overwrite each other.
  const auto path = [&](const char* name) { return QDir(folder).filePath(QString::fromLatin1(name) + suffix); };

  testing::SampleProject sample;
  testing::ProjectFixture workspace;
  testing::writeWorkspaceProject(workspace, 25);

  {
    Shot shot({});
    shot.save(path("empty"));
  }
  {
    // The read waits on the disk.
    auto held = std::make_shared<testing::CountingFileSystem>(localFileSystem());
    held->holdReads();
    Scene scene;
    scene.files = held;
    Shot shot(scene);
    shot.chooseFolder(sample.project.root(), false);
    shot.save(path("reading"));
    // Released after the grab but before `shot` goes, so that no read is left waiting when the
    // dialog is destroyed.
    held->releaseReads();
  }
  {
    Shot shot({});
    shot.chooseFolder(sample.project.root());
    if (auto* expander = shot.find<QToolButton>("ca_skipped_expander")) expander->click();
    shot.save(path("summary-skips-open"));
  }
  {
    Shot shot({});
    shot.chooseFolder(workspace.root());
    shot.save(path("subprojects"));
  }
  {
    Scene scene;
    scene.maps = {testing::shopPlatformMap(), testing::shopPlatformMap()};
    Shot shot(scene);
    shot.chooseFolder(workspace.root());
    // The notice may lie below the visible part of the body, and the grab shows just what is
    // scrolled into view.
    shot.dialog().body()->ensureWidgetVisible(shot.find("ca_existing_map_notice"));
    shot.save(path("existing-map"));
  }
  {
    Scene scene;
    scene.presence = AnalysisModelPresence::missing;
    Shot shot(scene);
    shot.chooseFolder(sample.project.root());
    if (auto* getModel = shot.find<QPushButton>("ca_btn_get_model")) getModel->click();
    test::waitUntil([&] { return shot.find("ca_provision_body") != nullptr; }, 5s);
    shot.save(path("setup-card"));
  }
  {
    AiJobRegistry jobs;
    // The chat takes its job before the dialog is built, so the dialog finds the registry occupied
    // from the start.
    AiJobAcquireResult chat = jobs.acquire(AiActivityKind::chat, QStringLiteral("m2"), QStringLiteral("Launch plan"));
    Scene scene;
    scene.jobs = &jobs;
    Shot shot(scene);
    shot.save(path("reasons-job-blocker"));
  }
  {
    // The preparation waits on the disk once the folder was read.
    auto held = std::make_shared<testing::CountingFileSystem>(localFileSystem());
    Scene scene;
    scene.files = held;
    Shot shot(scene);
    shot.chooseFolder(sample.project.root());
    // Held only now: had the reads been held from the start, the folder would not have been read
    // and Analyse would have stayed off.
    held->holdReads();
    if (auto* analyse = shot.find<QPushButton>("ca_btn_analyse")) analyse->click();
    test::waitUntil([&] { return shot.dialog().state().fields().starting; }, 5s);
    shot.save(path("starting"));
    held->releaseReads();
    // The start has to end before `shot` is destroyed, so that the preparation does not go on
    // without its dialog.
    test::waitUntil([&] { return !shot.dialog().state().fields().starting; }, 10s);
  }
  {
    Shot shot({});
    shot.chooseFolder(sample.project.root());
    if (auto* analyse = shot.find<QPushButton>("ca_btn_analyse")) analyse->click();
    // Nothing holds the disk here, so the preparation runs through to startNew, whose refusal
    // becomes the start problem.
    test::waitUntil([&] { return shot.dialog().state().view().startProblem.has_value(); }, 10s);
    shot.dialog().body()->ensureWidgetVisible(shot.find("ca_start_problem"));
    shot.save(path("start-problem"));
  }
  {
    Scene scene;
    // A width of 420 is below 600, where the dialog stops filling its window by default, so this
    // picture shows the expanded form.
    scene.window = QSize(420, 820);
    Shot shot(scene);
    shot.chooseFolder(workspace.root());
    shot.save(path("narrow"));
  }
}

} // namespace
} // namespace corvane

int main(int argc, char** argv) { return corvane::test::runScreenshots(argc, argv, corvane::shootAll); }
