/*
 * Exercises the application from its entry handle up to its screens. The first tests call
 * createAppEngine themselves, read the AppEngine out of the handle's self pointer, and pass that
 * same pointer back to every function of the handle, with shutdown as the last call. The later
 * ones start from RunningApplicationTest, whose engine, gate and window they use to open maps,
 * settings and the database move. Screens are swapped and filled asynchronously, so most steps act
 * on a widget and then wait for the state that shows the step has taken effect. For the same
 * reason screens are looked up again from the gate after a change.
 */
#include "app/entry/app_context.h"
#include "app/entry/app_engine.h"
#include "app/ui/application_shell.h"
#include "app/home/map_templates.h"
#include "app/home/ui/home_actions.h"
#include "app/home/ui/home_screen.h"
#include "editor/screen/node_actions.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "app/log/fire_and_forget.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "app/frame/page_stack.h"
#include "running_application.h"
#include "support/loopback_http_server.h"
#include "view/ui/canvas/map_canvas.h"
#include "app/ui/database_gate.h"
#include "settings/ui/settings_screen.h"
#include "storage/store/ui/database_move_screen.h"
#include "runner/command_line.h"
#include "runner/termination_signals.h"
#include "support/screen_helpers.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace corvane {
namespace {

TEST(AppEngineTest, ArgumentsReachTheEntryUnchangedAsUtf8) {
  // Four arguments go in and three come out: the program name is dropped, and the lone 0xFF byte,
  // which is not valid UTF-8, becomes an empty string in its place instead of shifting "plain"
  // forward.
  const char* processArgv[] = {"corvane", "Zürich – 東京 🗺", "\xff", "plain"};
  const QList<QByteArray> utf8 = commandLineArgumentsUtf8(4, processArgv);
  std::vector<const char*> argv;
  // These pointers reach into the byte arrays of utf8, so that list has to stay alive and
  // unmodified until createAppEngine has read them.
  for (const auto& argument : utf8) argv.push_back(argument.constData());

  CorvaneEngine* handle = createAppEngine(int(argv.size()), argv.data());
  ASSERT_NE(handle, nullptr);
  auto* engine = static_cast<AppEngine*>(handle->self);
  EXPECT_EQ(engine->arguments(), (QStringList{QString::fromUtf8("Zürich – 東京 🗺"), QString(), "plain"}));
  handle->shutdown(handle->self);
}

TEST(AppEngineTest, UnknownPluginIsRefused) {
  CorvaneEngine* handle = createAppEngine(0, nullptr);
  QWidget window;
  ASSERT_NE(handle->createView(handle->self, &window), nullptr);
  // A refusal is just a false result: the same engine goes on to accept the two known names below.
  EXPECT_FALSE(handle->registerPlugin(handle->self, "no_such_plugin"));
  EXPECT_TRUE(handle->registerPlugin(handle->self, "url_launcher"));
  EXPECT_TRUE(handle->registerPlugin(handle->self, "sqlcipher"));
  auto* engine = static_cast<AppEngine*>(handle->self);
  // Registration has to leave something behind in services(), so the test looks at the effects as
  // well as the return values.
  EXPECT_NE(engine->services().urlLauncher, nullptr);
  EXPECT_FALSE(engine->services().cipherVersion.isEmpty());
  handle->shutdown(handle->self);
}

TEST(AppEngineTest, TheFirstStartAsksForProtectionAndTheApplicationFollows) {
  CorvaneEngine* handle = createAppEngine(0, nullptr);
  auto* engine = static_cast<AppEngine*>(handle->self);
  QWidget window;
  window.resize(1000, 760);
  ASSERT_NE(handle->createView(handle->self, &window), nullptr);
  for (const char* plugin : {"window_manager", "secure_storage", "file_picker"}) EXPECT_TRUE(handle->registerPlugin(handle->self, plugin));
  window.show();
  DatabaseGate* gate = nullptr;
  // The predicate also assigns gate. Before startup gets that far the root view may show something
  // else, in which case qobject_cast gives null and the && chain stops before gate is
  // dereferenced. Once the wait succeeds, gate is set and shows the setup screen.
  ASSERT_TRUE(test::waitUntil([&] { return (gate = qobject_cast<DatabaseGate*>(engine->rootView()->screen())) && gate->screen() &&
                                          gate->screen()->objectName() == "protect_screen"; }));
  EXPECT_EQ(engine->context()->session.state().status, EncryptionPhase::needsSetup);

  const QString passphrase = QStringLiteral("the first start 12");
  // The passphrase goes into both fields, since setting up protection asks for it a second time as
  // confirmation.
  test::type(gate->screen(), "passphrase", passphrase);
  test::type(gate->screen(), "confirm_passphrase", passphrase);
  test::click(gate->screen(), "unlock_submit");
  // The gate stays and its screen is replaced, so gate->screen() is asked afresh on each poll; a
  // pointer kept from the setup screen would be out of date.
  ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<ApplicationShell*>(gate->screen()) != nullptr; }));
  EXPECT_NE(gate->screen()->findChild<HomeScreen*>(), nullptr);
  handle->shutdown(handle->self);
}

TEST(AppEngineTest, TheAiClientFollowsTheAiSettingsWithTheSharedUsageTotals) {
  CorvaneEngine* handle = createAppEngine(0, nullptr);
  auto* engine = static_cast<AppEngine*>(handle->self);
  QWidget window;
  ASSERT_NE(handle->createView(handle->self, &window), nullptr);
  for (const char* plugin : {"window_manager", "secure_storage", "file_picker"}) EXPECT_TRUE(handle->registerPlugin(handle->self, plugin));
  window.show();
  // The context does not have to exist as soon as the window is shown. The reference below may be
  // bound only after this wait.
  ASSERT_TRUE(test::waitUntil([&] { return engine->context() != nullptr; }));
  AppContext& context = *engine->context();
  EXPECT_EQ(context.aiClient.client()->settings(), AiSettings::defaults());
  EXPECT_EQ(context.aiClient.client()->parts().lastLoaded, context.lastLoadedModel);

  int rebuilt = 0;
  QObject::connect(&context.aiClient, &AiClientProvider::changed, [&] { ++rebuilt; });
  // copyWith replaces the two named fields and leaves the others at their defaults.
  const AiSettings hosted = AiSettings::defaults().copyWith({.baseUrl = "https://api.example.com/v1", .providerId = "anthropic"});
  context.aiSettings.set(hosted);
  // No event loop turn lies between set() and this check, so the client must be rebuilt
  // synchronously, and one change of settings must give one signal.
  EXPECT_EQ(rebuilt, 1);
  EXPECT_EQ(context.aiClient.client()->settings(), hosted);
  // The client built for the new settings still has to use the context's usage object; otherwise
  // the totals would start again with each change of settings.
  EXPECT_EQ(context.aiClient.client()->parts().usage, context.tokenUsage);
  handle->shutdown(handle->self);
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST_F(RunningApplicationTest, AMapOpensFromHomeInTheEditorWhoseEditsAreUndoneAndWhichLockingCloses) {
  const MapDocument map = newMapDocument(QStringLiteral("Plan"));
  engine->context()->mapStore.insertMapDocument(map);
  auto* home = gate->screen()->findChild<HomeScreen*>();
  ASSERT_NE(home, nullptr);
  fireAndForget(openMapFromHome(home, map.id, map.title));
  MapEditorScreen* editor = nullptr;
  // A visible editor is not enough: canvasPage() can still be null while the map loads, and
  // everything below needs the page.
  ASSERT_TRUE(test::waitUntil([&] {
    editor = gate->screen()->findChild<MapEditorScreen*>();
    return editor && editor->isVisible() && editor->canvasPage();
  }));
  MapEditorCanvas* page = editor->canvasPage();
  // The id is what survives an edit. Each change gives a new document, so the node is looked up
  // again by this id in page->document() on every poll.
  const QString rootId = page->shownSheet().rootNodeId;
  ASSERT_NE(page->canvas()->nodeView(rootId), nullptr);

  // Collapsing the root goes through the map's history and comes back as a new document.
  fireAndForget(dispatchNodeAction(page->nodeActions(), QStringLiteral("toggle_collapse"), rootId));
  ASSERT_TRUE(test::waitUntil([&] { return freshNode(page->document(), rootId)->collapsed; }));
  // The undo bypasses the editor and goes to the history the context keeps for this map id. It can
  // reverse the collapse only if the editor recorded its action in that same history.
  engine->context()->histories.history(map.id).undo();
  ASSERT_TRUE(test::waitUntil([&] { return !freshNode(page->document(), rootId)->collapsed; }));

  // Settings opens over the editor, on its AI tab.
  test::click(editor, "map_editor_settings");
  ASSERT_TRUE(test::waitUntil([&] { return gate->screen()->findChild<SettingsScreen*>() != nullptr; }));

  // Locking takes the whole shell away, the open editor with it.
  fireAndForget(engine->context()->session.lock());
  ASSERT_TRUE(test::waitUntil([&] { return gate->screen() && gate->screen()->objectName() == "unlock_screen"; }));
  // The search starts at the gate itself, not at its current screen, so an editor left behind
  // anywhere below the gate would be found.
  EXPECT_EQ(gate->findChild<MapEditorScreen*>(), nullptr);
}

TEST_F(RunningApplicationTest, TheStoredAiSettingsFeedTheClientAndTheFormUntilTheSessionLocks) {
  AppContext& context = *engine->context();
  ASSERT_NE(context.aiSettingsNotifier, nullptr);
  // Until loaded is true the value may not yet be what the store holds, and the comparison below
  // would prove little.
  ASSERT_TRUE(test::waitUntil([&] { return context.aiSettings.value().loaded; }));
  EXPECT_EQ(context.aiClient.client()->settings(), context.aiSettings.value());
  AiSettings next = context.aiSettings.value();
  next.model = QStringLiteral("llama3.2");
  // The save is awaited before settings open, so the form must show the new model from the start.
  test::awaitTask(context.aiSettingsNotifier->save(next));
  SettingsScreen* settings = openSettings(0);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->aiProvider()->fields().model, QStringLiteral("llama3.2"));
  EXPECT_NE(settings->findChild<QWidget*>("paperwick_section"), nullptr) << "the article data section is on the AI tab";

  AiSettingsNotifier* first = context.aiSettingsNotifier.get();
  fireAndForget(context.session.lock());
  ASSERT_TRUE(test::waitUntil([&] { return gate->screen() && gate->screen()->objectName() == "unlock_screen"; }));
  EXPECT_TRUE(first->isDisposed());
}

TEST_F(RunningApplicationTest, LockNowInTheSecurityTabReturnsToTheUnlockScreen) {
  SettingsScreen* settings = openSettings(2);
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return settings->findChild<QWidget*>("lock_now") != nullptr; }));
  test::click(settings, "lock_now");
  // Locking leads to the unlock screen and needsUnlock, as opposed to the needsSetup phase of a
  // first start: the database already has its passphrase.
  ASSERT_TRUE(test::waitUntil([&] { return gate->screen() && gate->screen()->objectName() == "unlock_screen"; }));
  EXPECT_EQ(engine->context()->session.state().status, EncryptionPhase::needsUnlock);
}

TEST_F(RunningApplicationTest, ClosingTheWindowRunsTheExitSequenceOnce) {
  window.close();  // intercepted: the exit sequence runs instead
  window.close();  // a second request while it runs changes nothing
  ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
  auto* shell = qobject_cast<ApplicationShell*>(gate->screen());
  ASSERT_NE(shell, nullptr);
  // The shell is still there after the window has gone, and its exit sequence keeps reporting that
  // it is closing.
  EXPECT_TRUE(shell->exitSequence().isClosing());
}

TEST_F(RunningApplicationTest, ATerminationSignalWithAMapOpenRunsTheExitSequenceOnce) {
  const MapDocument map = newMapDocument(QStringLiteral("Plan"));
  engine->context()->mapStore.insertMapDocument(map);
  fireAndForget(openMapFromHome(gate->screen()->findChild<HomeScreen*>(), map.id, map.title));
  ASSERT_TRUE(test::waitUntil([&] {
    auto* editor = gate->screen()->findChild<MapEditorScreen*>();
    return editor && editor->isVisible() && editor->canvasPage();
  }));
  auto* shell = qobject_cast<ApplicationShell*>(gate->screen());
  ASSERT_NE(shell, nullptr);
  // Close requests that reach the window before its exit sequence has begun: each would start it.
  int startingRequests = 0;
  // Counts without interfering: returning false lets each event travel on to the window. Qt runs
  // the most recently installed filter first, so at the first close request isClosing() is still
  // false and the request is counted; a later one finds it true and is not.
  struct CloseCounter : QObject {
    ApplicationShell& shell;
    int& count;
    CloseCounter(ApplicationShell& watched, int& counted) : shell(watched), count(counted) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close && !shell.exitSequence().isClosing()) ++count;
      return false;
    }
  } counter(*shell, startingRequests);
  window.installEventFilter(&counter);

  TerminationSignals termination(window);
  ASSERT_TRUE(termination.isInstalled());
  // Two signals before the event loop comes round: the handler only records them.
  std::raise(SIGTERM);
  std::raise(SIGINT);
  // std::raise returns after the handler has run, so a handler that closed the window directly
  // would already show here. The work starts when waitUntil below lets the event loop run.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(shell->exitSequence().isClosing());
  ASSERT_TRUE(test::waitUntil([&] { return !window.isVisible(); }));
  EXPECT_TRUE(shell->exitSequence().isClosing());
  // Two signals were raised, yet a single close request may arrive before the exit sequence has
  // begun.
  EXPECT_EQ(startingRequests, 1);
  window.removeEventFilter(&counter);
}

TEST_F(RunningApplicationTest, ChosenDataDirectoryAndSaveMoveTheDatabaseThere) {
  QTemporaryDir target;
  const QString destination = target.filePath("maps");
  engine->context()->database.connection();  // the library has been used: its file exists
  SettingsScreen* settings = openSettings(1);
  ASSERT_NE(settings, nullptr);
  // Editing the field moves nothing by itself; the save button below is what brings up the move
  // screen.
  settings->dataDirectoryField()->setText(destination);
  test::click(settings, "settings-save-button");
  DatabaseMoveScreen* move = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (move = window.findChild<DatabaseMoveScreen*>()) && move->isVisible(); }));
  QList<int> phases;
  QObject::connect(move, &DatabaseMoveScreen::phaseChanged, [&](DatabaseMoveScreen::Phase phase) { phases << int(phase); });
  test::click(move, "move_migrate");
  ASSERT_TRUE(test::waitUntil([&] {
    auto* close = move->findChild<QPushButton*>("move_close");
    return close && close->isVisible();
  })) << [&] {
    // The lambda after << runs only when the assertion fails. It then reports the phases passed
    // through and the label texts on screen, which tell where the move stopped.
    QStringList shown;
    for (int phase : phases) shown << QString::number(phase);
    for (auto* label : move->findChildren<QLabel*>()) if (label->isVisible()) shown << label->text();
    return shown.join(" | ").toStdString();
  }();
  test::click(move, "move_close");
  ASSERT_TRUE(test::waitUntil([&] { return engine->context()->session.dataDirectory() == destination; }));
  EXPECT_TRUE(QFile::exists(QDir(destination).filePath("corvane.db")));
  EXPECT_EQ(engine->context()->dataDirectory.value(), destination);
  // The test types no passphrase after the move, so the session has to come back unlocked on its
  // own.
  ASSERT_TRUE(test::waitUntil([&] { return engine->context()->session.state().status == EncryptionPhase::unlocked; }));
}

// "Run diagnostics" on a failed AI request tests the connection once the AI tab shows; opening the
// settings from home or from the editor tests nothing.
TEST_F(RunningApplicationTest, RunDiagnosticsTestsTheConnectionOnceWhileTheOtherOpenersTestNothing) {
  test::LoopbackHttpServer server(false);
  // The replies agree with the settings saved below: both model lists name "m", the model the
  // client is pointed at, so the connection test can pass.
  server.respond("/v1/models", {.body = R"({"data":[{"id":"m"}]})"});
  server.respond("/api/tags", {.body = R"({"models":[{"name":"m"}]})"});
  server.respond("/v1/chat/completions", {.body = R"({"choices":[{"message":{"content":"pong"}}]})"});
  AppContext& context = *engine->context();
  ASSERT_TRUE(test::waitUntil([&] { return context.aiSettings.value().loaded; }));
  AiSettings aimed = context.aiSettings.value();
  aimed.providerId = QStringLiteral("ollama");
  aimed.baseUrl = server.baseUrl() + QStringLiteral("v1");
  aimed.model = QStringLiteral("m");
  test::awaitTask(context.aiSettingsNotifier->save(aimed));
  // Counts requests by the quoted word in their body, so fetching a model list does not count as a
  // connection test.
  const auto pings = [&] {
    return std::count_if(server.requests().begin(), server.requests().end(),
                         [](const test::RecordedRequest& request) { return request.body.contains("\"ping\""); });
  };
  // The ASSERTs in here leave the lambda, not the test. Waiting until the screen is gone matters
  // to the next step, whose findChild could otherwise return the old settings screen.
  const auto leaveSettings = [&] {
    auto* screen = gate->screen()->findChild<SettingsScreen*>();
    ASSERT_NE(screen, nullptr);
    test::click(screen, "settings_back");
    ASSERT_TRUE(test::waitUntil([&] { return gate->screen()->findChild<SettingsScreen*>() == nullptr; }));
  };

  ASSERT_NE(openSettings(0), nullptr);
  // That nothing happens cannot be waited for, so the event loop gets 300 ms in which an unwanted
  // ping could show up.
  QTest::qWait(300);
  EXPECT_EQ(pings(), 0) << "from home";
  leaveSettings();

  const MapDocument map = newMapDocument(QStringLiteral("Plan"));
  context.mapStore.insertMapDocument(map);
  fireAndForget(openMapFromHome(gate->screen()->findChild<HomeScreen*>(), map.id, map.title));
  MapEditorScreen* editor = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (editor = gate->screen()->findChild<MapEditorScreen*>()) && editor->isVisible(); }));
  test::click(editor, "map_editor_settings");
  ASSERT_TRUE(test::waitUntil([&] { return gate->screen()->findChild<SettingsScreen*>() != nullptr; }));
  QTest::qWait(300);
  EXPECT_EQ(pings(), 0) << "from the editor";
  leaveSettings();

  bool settingsClosed = false;
  AiFailureCard::Actions actions;
  actions.runDiagnostics = [&] {
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the temporary lambda, which is gone by the time the coroutine resumes.
    fireAndForget([](ApplicationScreens* screens, QWidget* from, bool* closed) -> QCoro::Task<> {
      QCoro::Task<> settings = screens->openAiSettings(from, true);
      co_await settings;
      *closed = true;
    }(engine->screens(), editor, &settingsClosed));
  };
  auto* card = new AiFailureCard(QStringLiteral("The model did not answer."), QString(), std::move(actions), editor);
  card->show();
  test::click(card, "ai-error-diagnostics-button");
  SettingsScreen* settings = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (settings = gate->screen()->findChild<SettingsScreen*>()) != nullptr; }));
  EXPECT_EQ(settings->tabs()->currentIndex(), int(SettingsTab::ai));
  ASSERT_TRUE(test::waitUntil([&] { return pings() == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return context.connectionTest.state().phase == LlmDiagnosticPhase::passed; }))
      << context.connectionTest.state().userMessage.value_or(QString()).toStdString();
  // One ping has been seen; this pause gives a second one time to arrive before the exact count is
  // checked.
  QTest::qWait(200);
  EXPECT_EQ(pings(), 1);
  EXPECT_FALSE(settingsClosed) << "the opener waits while the screen is shown";
  leaveSettings();
  // The flag is set when the coroutine resumes, which may come after the screen has gone, hence a
  // wait. It also keeps settingsClosed alive until it has been written.
  EXPECT_TRUE(test::waitUntil([&] { return settingsClosed; }));
}

} // namespace
} // namespace corvane
