// A lens choice on the analyse-a-project dialog as the user waits for it: from the choice until
// the dialog is painted again, over a folder of 25 sub-projects that already has a map, beside
// the floor of painting the same dialog again unchanged. The pieces are updated in place, so the
// choice should cost little more than the paint.
#include "analysis/runs/setup/ui/analyse_project_dialog.h"
#include "app/log/fire_and_forget.h"
#include "folder_map_sample.h"
#include "project_fixture.h"
#include "support/loaded_ai_settings.h"
#include "support/wait_until.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

using namespace std::chrono_literals;

QApplication& application() {
  static int argc = 1;
  static char name[] = "analyse_project_dialog_benchmark";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// The dialog over a window, its folder read: a workspace of 25 packages with a map made from it.
struct ShownDialog {
  ShownDialog() {
    testing::writeWorkspaceProject(fixture, 25);
    AnalyseProjectDialogServices services;
    services.aiSettings = &ai;
    services.fileSystem = localFileSystem();
    services.systemLocaleName = QStringLiteral("en_US");
    services.lastFolderStore.read = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    services.lastFolderStore.save = [](QString) -> QCoro::Task<> { co_return; };
    services.mapsOfFolderFunction = [](QString, std::optional<QString>) { return QList<FolderMapEntry>{testing::shopPlatformMap()}; };
    services.modelAndPace.readPace = [](QString, QString) -> QCoro::Task<std::optional<PaceRecord>> { co_return std::nullopt; };
    services.modelAndPace.checkModel = [](QString, QString, QString) -> QCoro::Task<AnalysisModelPresence> {
      co_return AnalysisModelPresence::present;
    };
    window.resize(1000, 1060);
    window.show();
    dialog = std::make_unique<AnalyseProjectDialog>(std::move(services), AnalyseProjectDialogOpeners{}, &window);
    dialog->show();
    fireAndForget(dialog->state().folderField().takeFolder(fixture.root(), false));
    const bool read = test::waitUntil([&] {
      const AnalyseProjectDialogView& view = dialog->state().view();
      return dialog->state().modelPresence() && view.subprojects.size() == 25 && view.existingMapShown;
    }, 20s);
    if (!read) qFatal("the folder was not read");
    test::settleFor(200ms);
  }

  // What the user waits for: the layout the change asked for, then the paint.
  void paint() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    dialog->repaint();
  }

  QApplication& app = application();
  testing::ProjectFixture fixture;
  AiSettingsSource ai{test::loadedAiSettings(QStringLiteral("ollama"), QStringLiteral("llama3.2"),
                                             QStringLiteral("http://127.0.0.1:11434"))};
  QWidget window;
  std::unique_ptr<AnalyseProjectDialog> dialog;
};

ShownDialog& shown() {
  static ShownDialog shared;
  return shared;
}

void BM_LensChoiceUntilPainted(benchmark::State& state) {
  ShownDialog& on = shown();
  bool features = false;
  for (auto _ : state) {
    features = !features;
    on.dialog->state().chooseLens(features ? AnalysisLens::features : AnalysisLens::architecture);
    on.paint();
  }
}

void BM_RepaintUnchanged(benchmark::State& state) {
  ShownDialog& on = shown();
  for (auto _ : state) on.paint();
}

BENCHMARK(BM_LensChoiceUntilPainted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
