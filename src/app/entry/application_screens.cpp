/*
 * Turns the shared context and the platform services into the bundles of pointers and callbacks
 * that the home, editor, settings and dialog screens work with. Control starts in
 * `makeApplication`, which puts the home screen on a page stack inside the shell; from there each
 * callback builds the bundle for the screen it opens, at the moment it opens. Helpers such as the
 * savers, the importers and the analysis parts are made on first need and then kept here, so later
 * screens reuse them. `pages_` and `messages_` point into the newest shell and are replaced
 * whenever a new one is built. The callbacks capture this object or the context, so both have to
 * outlive the widgets that hold them.
 */
#include "app/entry/application_screens.h"

#include "ai/map/extend/extend_session.h"
#include "ai/map/grounding/grounding_queries.h"
#include "analysis/engine/run/pace_store.h"
#include "analysis/runs/overview/analysis_chips.h"
#include "analysis/runs/overview/ui/analysis_editor_parts.h"
#include "analysis/runs/extend/ui/extend_from_code_opener.h"
#include "analysis/runs/menu/ui/analysis_menu_hooks.h"
#include "analysis/runs/setup/map_language.h"
#include "analysis/runs/setup/ui/analyse_project_dialog.h"
#include "analysis/runs/ui/analysis_status_area.h"
#include "app/about/ui/about_tab.h"
#include "app/log/fire_and_forget.h"
#include "app/entry/app_context.h"
#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "app/home/ui/home_screen.h"
#include "app/home/ui/settings_in_front.h"
#include "app/home/ui/shell_screens.h"
#include "app/startup/install_channel.h"
#include "app/startup/version_label.h"
#include "app/ui/application_shell.h"
#include "app/updates/ui/update_flow.h"
#include "articles/corpus/ui/article_data_section.h"
#include "articles/ui/find_papers_dialog.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "interchange/ui/backup_export.h"
#include "interchange/ui/export_map_dialog.h"
#include "interchange/ui/import_from_home.h"
#include "platform/platform_services.h"
#include "platform/standard_folders.h"
#include "runtimes/ui/model_activity_overlay.h"
#include "sharing/ui/share_dialog.h"
#include "sharing/ui/share_import.h"
#include "storage/store/coroutine_waiters.h"
#include "storage/store/ui/database_move_screen.h"
#include "storage/store/ui/encryption_panel.h"

namespace corvane {

// The context and the services are used in place, so both must outlive this object. `AppEngine`
// ensures it by declaring its `screens_` after them, which destroys the screens first, and by
// deleting the root view before either.
ApplicationScreens::ApplicationScreens(AppContext& context, PlatformServices& services, QString assetsFolder)
    : context_(context), services_(services), assetsFolder_(std::move(assetsFolder)) {
  // The context is built without a file picker, so its analysis actions get one here, before any
  // screen can start an analysis.
  context_.analysisActions.setFilePicker(services_.filePicker.get());
}

ApplicationScreens::~ApplicationScreens() = default;

// Runs again for each unlock with the same object, so it must not rely on widgets of an earlier
// shell: the stack, the shell and the message bar are all new, while the helpers made on first
// need carry over.
QWidget* ApplicationScreens::makeApplication(AppClosingState& closing, ExitModelUnloader& unloader) {
  // The home screen is made before `pages_` and `messages_` are set for this shell. That works
  // because `makeHome` only stores callbacks that read these members when they run; reading
  // `messages_` directly in there would give the previous value.
  auto* stack = new PageStack(makeHome());
  pages_ = stack;
  auto* shell = new ApplicationShell(*services_.windowManager, closing, unloader, stack,
                                     [this] { context_.localRuntimes.downloads().dispose(); });
  new runtimes::ModelActivityOverlay(*context_.modelActivities, closing, shell);
  messages_ = new MessageBarHost(shell);
  return shell;
}

// Fills the home screen's table of actions. The export, share, import and settings bundles are
// built inside the callbacks rather than here, so each opening sees the members as they are at
// that time.
QWidget* ApplicationScreens::makeHome() {
  HomeServices services;
  // Settings are passed as a factory taking the page, not as a finished bundle, because the bundle
  // needs the page it will close and the AI settings notifier of the current session.
  useShellScreens(services, {assetsFolder_, services_.urlLauncher.get(), &context_.updates, &context_.installerLauncher,
                             [this](QWidget* page) { return settingsServices(page); }});
  services.openMapEditor = [this](QWidget* from, QString mapId, QString title) {
    return openMapEditor(from, std::move(mapId), std::move(title));
  };
  services.openExportMapDialog = [this](QWidget* from, QString mapId, QString title) {
    return openExportMapDialog(exportServices(), from, std::move(mapId), std::move(title));
  };
  // Shares the whole map: the anchor list is empty and there is no node title. The editor's
  // `shareBranch` goes through the same dialog with both filled in.
  services.openShareDialog = [this](QWidget* from, QString mapId, QString title) {
    return openShareDialog(shareServices(), from, {std::move(mapId), std::move(title), {}, std::nullopt});
  };
  services.exportSelectedMaps = [this](HomeScreenContext home, QList<QString> mapIds) {
    return exportSelectedMaps(exportServices(), {home.screen, home.messages, home.leaveSelection, home.refreshList}, std::move(mapIds));
  };
  services.openAnalyseProjectDialog = [this](QWidget* from) { return openAnalyseProjectDialog(from); };
  services.analysisChips = [this](const QString& mapId) { return analysisParts().chips().texts(mapId); };
  // The receiver is the connection's context object, so Qt drops the connection when the receiver
  // is destroyed and `changed` is not called for a widget that has gone.
  services.watchAnalysisChips = [this](QObject* receiver, std::function<void(const QString&)> changed) {
    QObject::connect(&analysisParts().chips(), &AnalysisChipsSource::changed, receiver, std::move(changed));
  };
  services.importFromHome = [this](HomeScreenContext home) {
    return importFromHome(importServices(), {home.screen, home.messages, home.leaveSelection, home.refreshList});
  };
  return new HomeScreen(HomeDependencies{context_.mapStore, context_.mapList, context_.mapSort, context_.clipboard, services});
}

// The bundle holds plain pointers to savers owned here, so it can be copied freely but must not be
// used after this object is destroyed. Both savers dereference the file picker, which therefore
// has to be registered before the first export.
ExportServices ApplicationScreens::exportServices() {
  // `shareServices` makes the same saver under the same check, so whichever of the two runs first
  // creates it and the other reuses it.
  if (!fileSave_) fileSave_ = std::make_unique<FileSaveService>(*services_.filePicker);
  if (!folderExport_) folderExport_ = std::make_unique<FolderExportService>(*services_.filePicker);
  ExportServices export_;
  export_.database = &context_.mapStore;
  export_.fileSave = fileSave_.get();
  export_.folderExport = folderExport_.get();
  export_.messages = messages_;
  export_.backupRunning = backupRunning_;
  return export_;
}

namespace {

// The papers an extend run is grounded in: the map's or the node's grounding texts looked up in
// the article data.
QCoro::Task<std::optional<GroundingResult>> groundExtend(GroundingService* grounding, ExtendTarget target) {
  // For a map target the queries come from `target.map` alone. Any other kind dereferences
  // `target.node`, so the caller must set it. `target` is taken by value and thus lives in the
  // coroutine's frame, not in the caller's.
  QList<WeightedText> texts = target.kind == ExtendKind::map ? mapGroundingQueries(target.map)
                                                             : nodeGroundingQueries(*target.node, target.nodes);
  QCoro::Task<std::optional<GroundingResult>> looking = grounding->groundInArticles(std::move(texts));
  co_return co_await std::move(looking);
}

} // namespace

// The callbacks capture the context's address instead of `this`, so the shared bundle depends on
// the context's lifetime and not on this object's. The client is fetched inside the callbacks on
// each call, so a run started later gets the client current at that time.
std::shared_ptr<const ExtendAiServices> ApplicationScreens::extendAiServices() {
  auto ai = std::make_shared<ExtendAiServices>();
  ai->settings = &context_.aiSettings;
  ai->jobs = &context_.aiJobs;
  AppContext* context = &context_;
  ai->client = [context] { return context->aiClient.client(); };
  ai->articleAgent = [context](QString system, QList<ChatMessage> messages, AiSettings settings,
                               std::shared_ptr<CancelToken> cancel, bool insistOnTools, AgentEventListener listener) {
    return runArticleAgent({context->aiClient.client(), context->toolSetRegistry}, std::move(system), std::move(messages),
                           std::move(settings), std::move(cancel), insistOnTools, std::move(listener));
  };
  ai->grounding = [context](ExtendTarget target, std::shared_ptr<CancelToken>) {
    return groundExtend(&context->grounding, std::move(target));
  };
  ai->groundQuestion = [context](QList<WeightedText> texts, GroundingFocus focus) {
    return context->grounding.groundInArticles(std::move(texts), std::move(focus));
  };
  ai->lookUpEarly = [context](QList<WeightedText> texts, GroundingFocus focus) {
    return context->grounding.lookUpEarly(std::move(texts), std::move(focus));
  };
  ai->pinArticleDataEarly = [context] { return context->grounding.pinArticleDataEarly(); };
  return ai;
}

// The pace store is made once over the tracked settings and handed on by reference, so it is kept
// as a member rather than as a local that would end before the dialog does.
AnalyseProjectDialogServices ApplicationScreens::analyseProjectServices() {
  if (!paces_) paces_ = std::make_unique<PaceStore>(context_.settings);
  AnalyseProjectDialogServices analyse;
  analyse.database = &context_.mapStore;
  analyse.actions = &context_.analysisActions;
  analyse.aiSettings = &context_.aiSettings;
  analyse.jobs = &context_.aiJobs;
  analyse.contextLimits = context_.learnedLimits.contexts.get();
  analyse.settings = &context_.settings;
  analyse.systemLocaleName = systemLocaleName();
  analyse.modelAndPace = ModelAndPaceRefresh::standard(*paces_, context_.runtimeDrivers);
  analyse.analysisModelDownload =
      analysisModelDownloadsOf(context_.localRuntimes.modelSetup(), context_.localRuntimes.downloads());
  analyse.runtimeSetup = runtimeSetupOf(context_.localRuntimes.provisioners());
  return analyse;
}

AnalyseProjectDialogOpeners ApplicationScreens::analyseProjectOpeners() {
  AnalyseProjectDialogOpeners openers;
  openers.openAiSettings = [this](QWidget* over) {
    return openSettingsInFront(over, [this](QWidget* page) { return settingsServices(page); }, SettingsTab::ai);
  };
  openers.downloadModelAndShow = [this](QWidget* over, QString endpoint, QString runtimeId, std::optional<QString> model) {
    return context_.localRuntimes.downloadModelAndShow(over, std::move(endpoint), std::move(runtimeId), std::move(model));
  };
  openers.provisioner = [this](const QString& runtimeId) -> runtimes::RuntimeProvisioner& {
    return context_.localRuntimes.provisioner(runtimeId);
  };
  return openers;
}

// Completes only when the whole visit is over: if the dialog yields a map, the task goes on to
// wait until that map's editor is destroyed.
QCoro::Task<> ApplicationScreens::openAnalyseProjectDialog(QWidget* from) {
  QPointer<QWidget> home(from);
  QCoro::Task<std::optional<MapToOpen>> showing =
      showAnalyseProjectDialog(from, analyseProjectServices(), analyseProjectOpeners());
  const std::optional<MapToOpen> map = co_await std::move(showing);
  // The dialog may be open for a long time, and `from` can be destroyed meanwhile, for instance
  // with its shell. The guarded pointer is then null and no editor is pushed, just as when the
  // dialog ends without a map.
  if (!map || !home) co_return;
  QCoro::Task<> editing = openMapEditor(home, map->mapId, map->title);
  co_await std::move(editing);
}

ShareDialogServices ApplicationScreens::shareServices() {
  if (!fileSave_) fileSave_ = std::make_unique<FileSaveService>(*services_.filePicker);
  ShareDialogServices share;
  share.database = &context_.mapStore;
  share.keyFilePicker = services_.filePicker.get();
  share.fileSave = fileSave_.get();
  share.clipboard = services_.clipboard.get();
  return share;
}

ImportServices ApplicationScreens::importServices() {
  if (!importers_) importers_ = std::make_unique<ImporterRegistry>(ImporterRegistry::standard());
  ImportServices import;
  import.histories = &context_.histories;
  import.filePicker = services_.filePicker.get();
  import.importers = importers_.get();
  import.importRunning = importRunning_;
  import.importShareFile = [this](InterchangeHomeContext home, QString path) {
    ShareImportContext share{home.screen, home.messages, &context_.histories, services_.filePicker.get(), home.refreshList};
    // The screen and the message bar are copied into the callback because `home` is a parameter of
    // the enclosing function and is gone once that returns, while the update check may be asked
    // for later.
    share.checkForUpdates = [this, screen = home.screen, messages = home.messages] {
      fireAndForget(checkForUpdates({screen, messages, &context_.updates, services_.urlLauncher.get(), &context_.installerLauncher}, true));
    };
    return importAndShowShareFile(std::move(share), std::move(path));
  };
  return import;
}

// Must be called afresh for each settings page. It takes the raw pointer of the AI settings
// notifier, which `buildAiSettings` replaces at each unlock, so a bundle kept from an earlier
// session would point at a disposed notifier.
SettingsScreenServices ApplicationScreens::settingsServices(QWidget* screen) {
  SettingsScreenServices s;
  s.theme = &context_.themeMode;
  s.textScale = &context_.textScale;
  s.dataDirectory = &context_.dataDirectory;
  s.preferences = &context_.preferences;
  s.filePicker = services_.filePicker.get();
  s.messages = messages_;
  s.defaultDataDirectory = [] { return applicationSupportFolder(); };
  s.aiProvider.notifier = context_.aiSettingsNotifier.get();
  s.aiProvider.listing = context_.aiClient.collaborators();
  s.aiProvider.keys = &context_.keys;
  // The credentials, like the database connection below, are looked up at each call instead of
  // being held, since they belong to a database that the session opens and closes.
  s.aiProvider.credentials = [this]() -> CredentialStore& { return context_.database.credentials(); };
  s.aiProvider.connectionTest = &context_.connectionTest;
  s.aiProvider.database = [this]() -> sql::Connection& { return context_.database.connection(); };
  s.aiProvider.modelSetup = context_.localRuntimes.modelSetup();
  s.aiProvider.runtimeStatus = context_.localRuntimes.statusProbe();
  s.showSetupSheet = [this](QWidget* parent, QString runtimeId, QString baseUrl, QString model) {
    return context_.localRuntimes.showSetupSheet(parent, std::move(runtimeId), std::move(baseUrl), std::move(model));
  };
  s.showDownloadsSheet = [this](QWidget* parent, QString baseUrl, QString runtimeId) {
    return context_.localRuntimes.showDownloadsSheet(parent, std::move(baseUrl), std::move(runtimeId));
  };
  // Callbacks below may run after the settings page was destroyed, so they hold this guarded
  // pointer, which turns null by itself, instead of `screen`.
  QPointer<QWidget> guard(screen);
  // The settings page has gone when this runs; the stack it was on stays.
  s.reopenToTestConnection = [this] {
    // Starts from whatever page is on top of the stack now, because the page that supplied this
    // callback can no longer serve as the origin. Without a stack nothing is opened.
    if (pages_) fireAndForget(openAiSettings(pages_->currentWidget(), true));
  };
  s.tokenUsage = context_.tokenUsage.get();
  s.urlLauncher = services_.urlLauncher.get();
  s.embeddingProgress = &context_.embeddingProgress;
  // Does nothing when the page has gone or is not on a page stack, so calling it late is harmless.
  // The encryption panel gets the same callback to leave the settings.
  const auto close = [guard] {
    if (auto* stack = guard ? PageStack::of(guard) : nullptr) stack->pop();
  };
  s.close = close;
  s.securityPanel = [this, close] {
    return new EncryptionPanel(context_.session, services_.filePicker.get(), messages_, close);
  };
  s.articleDataSection = [this] {
    return new ArticleDataSection({context_.articleData, services_.fileOpener.get(), messages_});
  };
  s.aboutTab = [this, guard] {
    const UpdateFlowContext updates{guard, messages_, &context_.updates, services_.urlLauncher.get(),
                                    &context_.installerLauncher};
    return new AboutTab({updates, assetsFolder_, versionLabel(PackageInfo::current()), InstallChannel::current().id()});
  };
  // The callback receives the old folder first, while `moveDatabaseInDialog` takes the new one
  // first, hence the swapped arguments. After the await only the local `result` is read, as the
  // closure may have gone with the settings page.
  s.moveDatabase = [this, guard](QString from, QString to) -> QCoro::Task<DatabaseMoveResult> {
    auto moving = moveDatabaseInDialog(context_.session, std::move(to), std::move(from), guard);
    const auto result = co_await std::move(moving);
    // No result and an unsuccessful one both count as not moved. Only a success is split further:
    // with `switched` set it is reported as `adoptedExisting`, otherwise as `moved`.
    if (!result || !result->success) co_return DatabaseMoveResult::notMoved;
    co_return result->switched ? DatabaseMoveResult::adoptedExisting : DatabaseMoveResult::moved;
  };
  return s;
}

// Pushes the editor and completes when its widget is destroyed, not when it is shown, so a caller
// can await the end of the editing. `openAnalyseProjectDialog` relies on this.
QCoro::Task<> ApplicationScreens::openMapEditor(QWidget* from, QString mapId, QString title) {
  MapEditorServices editor{context_.histories, context_.clipboard, context_.measurers, services_.urlLauncher.get(),
                           [this](QWidget* screen, bool diagnose) { return openAiSettings(screen, diagnose); },
                           &context_.findInMap,
                           &context_.embeddingProgress};
  editor.ai = extendAiServices();
  editor.chats = &context_.chats;
  editor.systemClipboard = services_.clipboard.get();
  editor.edgeLayers = &context_.edgeLayers;
  analysisParts().fill(editor.analysis);
  fillAnalysisMenuHooks(editor.analysis, {context_.analysisActions, context_.analysisOverviews});
  editor.shareBranch = [this](QWidget* from, QString mapId, QString mapTitle, QStringList anchors,
                              std::optional<QString> nodeTitle) {
    return openShareDialog(shareServices(), from, {std::move(mapId), std::move(mapTitle), std::move(anchors), std::move(nodeTitle)});
  };
  // A callback rather than a stored flag, so switching article data on or off while the editor is
  // open takes effect the next time it is asked.
  editor.articleDataOn = [this] { return context_.articleData.settings.value().enabled; };
  // The dialog takes the launcher by reference, so the action is set only when there is one;
  // otherwise `findPapers` stays empty.
  if (UrlLauncher* links = services_.urlLauncher.get()) {
    editor.findPapers = [this, links](QWidget* from, MapNode node, QList<MapNode> sheetNodes) {
      return openFindPapersDialog(from, nodeGroundingQueries(node, sheetNodes), context_.articleData.settings.value().enabled,
                                  findPapersPartsOf(context_.articleData), *links);
    };
  }
  editor.analysis.statusArea = [this](const QString& mapId, const QString& sheetId, QWidget* page) -> QWidget* {
    return new AnalysisStatusArea(context_.analysisActions, mapId, sheetId, page);
  };
  QPointer<MapEditorScreen> screen = new MapEditorScreen(std::move(editor), std::move(mapId), std::move(title));
  PageStack::pushFrom(from, screen, QString());
  // The editor is done once the user left it and the stack let it go.
  CoroutineWaiters closed;
  // The handler refers to `closed` in this coroutine's frame, which remains because the coroutine
  // is suspended on it until the handler wakes it. Nothing suspends between the push and this
  // connection, so the destruction cannot be missed.
  QObject::connect(screen, &QObject::destroyed, [&closed] { closed.wakeAll(); });
  co_await closed.wait();
}

// Takes from the analysis action services the part an extend from code needs, so both kinds of run
// work with the same database, undo histories and client. The AI settings callback opens the page
// with `diagnose` set and does not wait for it to close.
ExtendFromCodeAppServices ApplicationScreens::extendFromCodeServices() {
  const AnalysisActionServices analysis = context_.analysisActionServices();
  return {{.database = analysis.database,
           .histories = analysis.histories,
           .aiSettings = analysis.aiSettings,
           .runtimeDrivers = analysis.runtimeDrivers,
           .learnedLimit = analysis.learnedLimit,
           .client = analysis.client},
          &context_.aiJobs,
          &context_.analysisActions,
          &context_.analysisIndexer,
          [this](QWidget* from) { fireAndForget(openAiSettings(from, true)); },
          context_.sheetLayout()};
}

// The home screen's chips and every editor go through this one instance, which is also kept when a
// new shell is built. Building it dereferences the file opener and the clipboard, so both must be
// registered before the home screen first asks for chips or an editor opens.
AnalysisEditorParts& ApplicationScreens::analysisParts() {
  if (!analysisParts_) {
    analysisParts_ = std::make_unique<AnalysisEditorParts>(AnalysisEditorPartsServices{
        context_.mapStore, context_.currentAnalysis, context_.analysisOverviews, context_.runSummaries,
        context_.analysisActions, context_.aiJobs, {*services_.fileOpener, *services_.clipboard}});
    // Set inside the first-use branch, so the opener is installed once together with the parts,
    // and the services it holds are those gathered at that moment.
    analysisParts_->extendFromCode().setOpener(extendFromCodeOpener(extendFromCodeServices()));
  }
  return *analysisParts_;
}

// The awaitable way to the AI tab, used by the editor and by the reopening after a connection
// test. `diagnose` is passed through unchanged.
QCoro::Task<> ApplicationScreens::openAiSettings(QWidget* from, bool diagnose) {
  QCoro::Task<> shown =
      openSettingsScreen(from, [this](QWidget* page) { return settingsServices(page); }, SettingsTab::ai, diagnose);
  co_await shown;
}

// Unlike `openAiSettings` this returns at once and leaves the task to `fireAndForget`. A missing
// tab is passed on as it is, leaving the choice to the settings screen.
void ApplicationScreens::openSettings(QWidget* from, std::optional<SettingsTab> tab) {
  fireAndForget(openSettingsScreen(from, [this](QWidget* page) { return settingsServices(page); }, tab));
}

} // namespace corvane
