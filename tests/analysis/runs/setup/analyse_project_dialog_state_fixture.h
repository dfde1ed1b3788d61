#pragma once

#include "ai/providers/jobs/ai_job_registry.h"
#include "analysis/engine/setup/analysis_models.h"
#include "analysis/runs/setup/analyse_project_dialog_state.h"
#include "app/log/fire_and_forget.h"
#include "analysis/engine/folder/local_file_system.h"
#include "app/log/errors.h"
#include "counting_file_system.h"
#include "runtimes/model_catalogue.h"
#include "settings/ai_settings_source.h"
#include "storage/store/coroutine_waiters.h"
#include "support/await_task.h"
#include "support/loaded_ai_settings.h"
#include "support/scripted_file_picker.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

namespace corvane::test {

// Stands for something the dialog watches: each `fire` is one change.
class Notifier : public QObject {
  Q_OBJECT
 public:
  void fire() { emit fired(); }
 signals:
  void fired();
};

// The disk, except that a folder named "locked" cannot be listed, as for one the app may not read
// (modes do not bind when the tests run as root), and one named "vanishing" cannot be resolved, as
// for one gone between its check and its walk.
class LockedFolderFileSystem final : public ProjectFileSystem {
 public:
  QString resolve(const QString& path) const override {
    if (QFileInfo(path).fileName() == u"vanishing") throw FileSystemException(QStringLiteral("No such file or directory."), ENOENT);
    return disk_->resolve(path);
  }
  FsKind kind(const QString& path) const override { return disk_->kind(path); }
  std::int64_t size(const QString& path) const override { return disk_->size(path); }
  FileBytes readBytes(const QString& path, std::int64_t limit) const override { return disk_->readBytes(path, limit); }
  std::vector<DirectoryEntry> list(const QString& path) const override {
    if (QFileInfo(path).fileName() == u"locked") throw FileSystemException(QStringLiteral("Permission denied."), EACCES);
    return disk_->list(path);
  }
  std::optional<std::int64_t> modifiedMs(const QString& path) const override { return disk_->modifiedMs(path); }

 private:
  std::shared_ptr<const ProjectFileSystem> disk_ = localFileSystem();
};

// The dialog's state over temporary folders behind a counting file system, with the model's
// runtime, the pace, the maps of a folder, the consent, the start and the runtime set-up
// scripted; each records how it was asked.
class DialogStateHarness {
 public:
  DialogStateHarness() {
    write("shop/src/cart.ts", "export const cart = [];\nexport const total = 0;\n");
    write("shop/README.md", "# Shop\n");
    QDir(root.path()).mkpath("empty");
    write("locked/main.ts", "export {};\n");
    write("vanishing/main.ts", "export {};\n");
    write("a-file.txt", "not a folder\n");
    // A workspace of three packages, largest first: api (3 files), web (2), tools (1).
    write("monorepo/package.json", R"({"name": "mono", "workspaces": ["packages/*"]})");
    for (const auto& [name, files] : {std::pair{"api", 3}, std::pair{"web", 2}, std::pair{"tools", 1}}) {
      write(QStringLiteral("monorepo/packages/%1/package.json").arg(name), R"({"name": "x"})");
      for (int i = 0; i < files; ++i) write(QStringLiteral("monorepo/packages/%1/src/f%2.ts").arg(name).arg(i), "export const x = 1;\n");
    }
  }

  ~DialogStateHarness() {
    files->releaseReads();
    if (state) state->leave();
    // Walks and checks still on a worker end before the folders go.
    settleRunning();
    state.reset();
  }

  void write(const QString& relative, const QByteArray& bytes) {
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QString folder(const QString& relative) const { return QFileInfo(root.filePath(relative)).canonicalFilePath(); }

  static QString analysisModel() { return *defaultAnalysisModel("ollama"); }
  static QString analysisModelName() { return runtimes::findRecommendedModel("ollama", analysisModel())->displayName; }

  AnalyseProjectDialogServices services() {
    AnalyseProjectDialogServices built;
    built.aiSettings = &aiSettings;
    built.jobs = &jobs;
    built.fileSystem = files;
    built.systemLocaleName = QStringLiteral("de_DE.UTF-8");
    built.filePicker = &picker;
    built.lastFolderStore.read = [this]() -> QCoro::Task<std::optional<QString>> {
      ++lastFolderReads;
      if (holdLastFolder) co_await lastFolderGate.wait();
      co_return storedFolder;
    };
    built.lastFolderStore.save = [this](QString path) -> QCoro::Task<> {
      saved << path;
      co_return;
    };
    built.mapsOfFolderFunction = [this](QString path, std::optional<QString>) {
      mapLookups << path;
      return mapsOfFolder;
    };
    built.modelAndPace.readPace = [](QString, QString) -> QCoro::Task<std::optional<PaceRecord>> {
      co_return PaceRecord{.seconds = 20, .samples = 3};
    };
    built.modelAndPace.checkModel = [this](QString, QString, QString) -> QCoro::Task<AnalysisModelPresence> {
      ++modelChecks;
      if (holdModelChecks) co_await modelGate.wait();
      co_return presence;
    };
    built.analysisModelDownload.entry = [this](QString, QString) { return download; };
    built.analysisModelDownload.watch = [this](QObject* receiver, std::function<void()> onChange) {
      return QObject::connect(&downloadsNotifier, &Notifier::fired, receiver, [onChange] { onChange(); });
    };
    built.runtimeSetup.provision = [this](QString runtimeId, QString endpoint, QString model) -> QCoro::Task<runtimes::ProvisionOutcome> {
      provisioned << QStringList{runtimeId, endpoint, model};
      co_await provisionGate.wait();
      if (provisionThrows) throw std::runtime_error("the installer broke");
      co_return provisionOutcome;
    };
    built.runtimeSetup.state = [this](QString) { return std::optional(provisionState); };
    built.runtimeSetup.watch = [this](QString, QObject* receiver, std::function<void(const runtimes::ProvisionState&)> onChange) {
      return QObject::connect(&provisionNotifier, &Notifier::fired, receiver, [this, onChange] { onChange(provisionState); });
    };
    built.downloadModelAndShowAction = [this](QString endpoint, QString runtimeId, std::optional<QString> model) -> QCoro::Task<> {
      downloadsShown << QStringList{endpoint, runtimeId, model.value_or("none")};
      co_return;
    };
    built.openAiSettingsAction = [this]() -> QCoro::Task<> {
      ++settingsOpened;
      co_return;
    };
    built.confirmCodeLeavesComputer = [this]() -> QCoro::Task<bool> {
      ++consentAsked;
      co_return consentAnswer;
    };
    built.startNew = [this](std::shared_ptr<AnalysisProject> project, QString language, AnalysisLimits limits, AiSettings) {
      starts << StartCall{project->folder(), language, limits};
      if (throwOnStart) throw std::runtime_error("the store went away");
      return startAnswer;
    };
    built.openMap = [this](QString mapId, QString title) { openedMaps << QStringList{mapId, title}; };
    return built;
  }

  // Opens the dialog and waits for the runtime's answer, unless it is held.
  void open() {
    state = std::make_unique<AnalyseProjectDialogState>(services());
    QObject::connect(state.get(), &AnalyseProjectDialogState::changed, [this] { ++rebuilds; });
    state->show();
    if (!holdModelChecks && defaultAnalysisModel(aiSettings.value().providerId))
      ASSERT_TRUE(waitUntil([this] { return state->modelPresence().has_value(); }));
  }
  void choose(const QString& relative) { awaitTask(state->chooseFolder(folder(relative))); }
  void settleRunning() {
    // A read dropped by closing leaves its flag; its walk still ends on the worker.
    waitUntil([this] { return !state || (!state->fields().starting && (!state->shown() || !state->fields().reading)); },
              std::chrono::seconds(10));
    settleFor(std::chrono::milliseconds(100));
  }
  const AnalyseProjectDialogView& view() const { return state->view(); }

  struct StartCall {
    QString folder;
    QString language;
    AnalysisLimits limits;
  };

  QTemporaryDir root;
  std::shared_ptr<testing::CountingFileSystem> files = std::make_shared<testing::CountingFileSystem>(std::make_shared<LockedFolderFileSystem>());
  AiSettingsSource aiSettings{loadedAiSettings("ollama", QString(), "http://127.0.0.1:11434")};
  AiJobRegistry jobs;
  std::optional<AiJobLease> chat;  // a chat reply holding the model
  ScriptedFilePicker picker;

  std::optional<QString> storedFolder;
  bool holdLastFolder = false;
  CoroutineWaiters lastFolderGate;
  int lastFolderReads = 0;
  QStringList saved;
  QList<FolderMapEntry> mapsOfFolder;
  QStringList mapLookups;
  AnalysisModelPresence presence = AnalysisModelPresence::present;
  bool holdModelChecks = false;
  CoroutineWaiters modelGate;
  int modelChecks = 0;
  std::optional<ModelDownloadStatus> download;
  Notifier downloadsNotifier;  // a change of the downloads
  runtimes::ProvisionState provisionState{.phase = runtimes::ProvisionPhase::installing};
  Notifier provisionNotifier;  // a new state of the runtime's set-up
  runtimes::ProvisionOutcome provisionOutcome = runtimes::ProvisionOutcome::ready;
  bool provisionThrows = false;
  CoroutineWaiters provisionGate;
  QList<QStringList> provisioned;
  QList<QStringList> downloadsShown;
  int settingsOpened = 0;
  int consentAsked = 0;
  bool consentAnswer = true;
  ActionOutcome startAnswer = ActionRefused{QStringLiteral("The model is in use.")};
  bool throwOnStart = false;
  QList<StartCall> starts;
  QList<QStringList> openedMaps;
  int rebuilds = 0;
  std::unique_ptr<AnalyseProjectDialogState> state;
};

// A map made from the folder before, as the lookup lists it.
inline FolderMapEntry existingMap(const QString& mapId, const QString& title) {
  FolderMapEntry entry;
  entry.title = title;
  entry.overview.mapId = mapId;
  entry.overview.latestRun.mapId = mapId;
  return entry;
}

} // namespace corvane::test
