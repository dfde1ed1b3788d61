/*
 * Drives the settings screen through clicks and typed text, then checks what reaches the stored
 * settings, the message bar and the callbacks. The fixture owns the notifiers, the preferences and
 * fake services, and open() loads them and builds a screen over them. A test that needs stored
 * values writes them before open(), and save() then clicks the Save button. Results are read back
 * from `moves`, `closed` and `messages`, with waitUntil() running the event loop for work that
 * finishes later. The two tests that need a real, unlocked data directory get it from
 * unlockedStore() and hand their extra services to open() through its `hosting` function.
 */
#include "app/about/ui/about_tab.h"
#include "app/frame/message_bar.h"
#include "app/updates/update_checker.h"
#include "ai/providers/local_model_state.h"
#include "articles/search/embedding_progress.h"
#include "platform/qsettings_plain_preferences.h"
#include "settings/ai/after_save_check.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/data_directory_setting.h"
#include "settings/tracked_settings.h"
#include "settings/text_scale_notifier.h"
#include "settings/theme_mode_notifier.h"
#include "settings/ui/settings_screen.h"
#include "settings/ui/settings_widgets.h"
#include "app/ui/theme.h"
#include "recording_url_launcher.h"
#include "storage/store/ui/encryption_panel.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/memory_secure_storage.h"
#include "support/scripted_file_picker.h"
#include "support/sealed_settings.h"
#include "support/store_app.h"

#include <QApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Keeps the event loop turning until the condition holds or `ms` have passed, because coroutines
// and queued signals make no progress while a test blocks. The condition is evaluated many times,
// so it should only read state. It is evaluated once more on return, so a result that arrives in
// the last pass still counts.
bool waitUntil(const std::function<bool()>& condition, int ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

// Member order matters here: members are destroyed in reverse, so the notifiers go before
// `settings`, `dataDirectory` before `preferences`, and `messages` before `host`. A new member has
// to stand below whatever it refers to.
class SettingsScreenTest : public ::testing::Test {
 protected:
  test::SealedSettings settings;
  QTemporaryDir preferencesDir;
  QSettingsPlainPreferences preferences{preferencesDir.filePath("prefs.ini")};
  ThemeModeNotifier theme{settings.tracked};
  TextScaleNotifier textScale{settings.tracked};
  DataDirectorySetting dataDirectory{preferences};
  QWidget host;
  MessageBarHost messages{&host};
  // Source and target of each move the screen asked for, in order. The fake only records them, so
  // no database is touched.
  QList<std::pair<QString, QString>> moves;
  // Read when a move runs, not when the screen is opened, so a test can change the outcome between
  // two saves.
  DatabaseMoveResult moveResult = DatabaseMoveResult::moved;
  // How often the screen asked to be closed. The fake does nothing else, so the screen object
  // stays alive and can still be inspected after it has "closed".
  int closed = 0;
  // Declared before `store_`, so the store is destroyed first and its directory is removed
  // afterwards.
  QTemporaryDir storeRoot_;
  test::MemorySecureStorage storeKeys_;
  std::unique_ptr<test::StoreApp> store_;
  // What the AI tab shows beside its form: this run's token counts, the pricing links and the
  // embedding progress.
  TokenUsageCounter usage;
  test::RecordingUrlLauncher pricingLinks;
  EmbeddingProgressNotifier progress;

  // The returned screen has `host` as its parent and is also owned by the unique_ptr. That is no
  // double delete as long as the pointer dies before the fixture, since a destroyed QObject
  // detaches itself from its parent.
  std::unique_ptr<SettingsScreen> open(std::optional<SettingsTab> tab = std::nullopt,
                                       const std::function<void(SettingsScreenServices&)>& hosting = {}) {
    test::awaitTask(theme.load());
    test::awaitTask(textScale.load());
    dataDirectory.build();
    SettingsScreenServices services;
    services.theme = &theme;
    services.textScale = &textScale;
    services.dataDirectory = &dataDirectory;
    services.preferences = &preferences;
    services.messages = &messages;
    services.defaultDataDirectory = [] { return QStringLiteral("/home/ann/.local/share/Corvane/Corvane"); };
    // The paths are taken by value so that they live in the coroutine's own frame. `this` lives in
    // the closure instead, which the services hold.
    services.moveDatabase = [this](QString from, QString to) -> QCoro::Task<DatabaseMoveResult> {
      moves.append({from, to});
      co_return moveResult;
    };
    services.close = [this] { ++closed; };
    services.tokenUsage = &usage;
    services.urlLauncher = &pricingLinks;
    services.embeddingProgress = &progress;
    // Runs after the defaults are filled in and before the screen is built, so a test can add
    // services or replace any of the ones above.
    if (hosting) hosting(services);
    auto screen = std::make_unique<SettingsScreen>(services, tab, &host);
    host.resize(900, 700);
    screen->resize(900, 700);
    // A child widget counts as visible only when its ancestors are shown too, and the test of the
    // saving ring relies on isVisible().
    host.show();
    screen->show();
    return screen;
  }

  // A data directory with a real database and settings file, unlocked.
  test::StoreApp& unlockedStore() {
    // The reference handed out is valid until the next call replaces `store_` or the fixture ends.
    store_ = std::make_unique<test::StoreApp>(storeRoot_.path(), storeKeys_);
    store_->startAndSettle();
    test::awaitTask(store_->session.protectWithPassphrase(QStringLiteral("settings screen 42"), std::nullopt, false));
    return *store_;
  }

  // Handles just one round of events after the click. Where saving takes longer, the caller has to
  // follow up with waitUntil().
  void save(SettingsScreen& screen) {
    screen.findChild<QPushButton*>("settings-save-button")->click();
    QCoreApplication::processEvents();
  }
};

TEST_F(SettingsScreenTest, TabsInOrderAndTheRequestedOneOpens) {
  auto screen = open();
  QStringList labels;
  for (int i = 0; i < screen->tabs()->count(); ++i) labels << screen->tabs()->tabText(i);
  // The order is more than looks: other tests cast SettingsTab to int and use it as a tab index,
  // so the enum and the tabs have to agree.
  EXPECT_EQ(labels, (QStringList{"AI", "Data", "Security", "Display", "About"}));
  EXPECT_EQ(screen->tabs()->currentIndex(), 0);
  EXPECT_EQ(open(SettingsTab::display)->tabs()->currentIndex(), 3);
}

TEST_F(SettingsScreenTest, TheArticleDataSectionComesLastOnTheAiTab) {
  auto screen = open(std::nullopt, [](SettingsScreenServices& services) {
    services.articleDataSection = [] {
      auto* section = new QWidget;
      section->setObjectName(QStringLiteral("paperwick_section"));
      return section;
    };
  });
  auto* section = screen->findChild<QWidget*>("paperwick_section");
  auto* context = screen->findChild<QWidget*>("use-map-context");
  ASSERT_NE(section, nullptr);
  ASSERT_NE(context, nullptr);
  auto* aiTab = screen->tabs()->widget(int(SettingsTab::ai));
  EXPECT_TRUE(aiTab->isAncestorOf(section));
  // The two widgets may have different parents, so both positions are mapped to the tab before
  // they are compared.
  EXPECT_GT(section->mapTo(aiTab, QPoint()).y(), context->mapTo(aiTab, QPoint()).y()) << "after Context";
}

TEST_F(SettingsScreenTest, TextSizeOutsideTheChoicesSelectsNoneAndLargeStores115) {
  // 1.2 lies close to the large size, 1.15, but must not be rounded to it. "Dark" differs from the
  // stored form "dark" by its capital and so falls back to the system theme. `ai_model` is a
  // bystander that must come through the write unchanged.
  settings.store({{"ui_text_scale", 1.2}, {"theme_mode", "Dark"}, {"ai_model", "kept"}});
  auto screen = open(SettingsTab::display);
  EXPECT_EQ(screen->findChild<QToolButton*>("text_size_large")->isChecked(), false);
  for (const char* name : {"text_size_small", "text_size_normal", "text_size_large", "text_size_xl"}) {
    EXPECT_FALSE(screen->findChild<QToolButton*>(name)->isChecked()) << name;
  }
  EXPECT_TRUE(screen->findChild<QToolButton*>("theme_system")->isChecked());
  screen->findChild<QToolButton*>("text_size_large")->click();
  // The fallback 0.0 cannot equal 1.15, so the wait ends only once the value has really been
  // written.
  ASSERT_TRUE(waitUntil([&] { return settings.map().value("ui_text_scale", 0.0) == 1.15; }));
  EXPECT_EQ(textScale.value(), 1.15);
  EXPECT_EQ(settings.map().value("ai_model", ""), "kept");  // other features' keys survive
  screen->findChild<QToolButton*>("theme_dark")->click();
  ASSERT_TRUE(waitUntil([&] { return settings.map().value("theme_mode", "") == "dark"; }));
  EXPECT_FALSE(screen->findChild<QToolButton*>("theme_system")->isChecked());
}

TEST_F(SettingsScreenTest, EmptyFieldShowsTheDefaultAndResetThenSaveMovesTheDatabaseThereBeforeDroppingTheChoice) {
  preferences.writeString("data_dir", "/data/maps");
  auto screen = open(SettingsTab::data);
  QLineEdit* field = screen->dataDirectoryField();
  EXPECT_EQ(field->text(), "/data/maps");
  EXPECT_EQ(field->placeholderText(), "Default: /home/ann/.local/share/Corvane/Corvane");
  // An edit that was not saved, to show that reset clears the field whatever it holds and that the
  // move still starts from the stored directory.
  field->setText("/elsewhere");
  screen->findChild<QPushButton*>("settings_reset_directory")->click();
  EXPECT_TRUE(field->text().isEmpty());
  save(*screen);
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  ASSERT_EQ(moves.size(), 1);
  EXPECT_EQ(moves[0], std::pair(QStringLiteral("/data/maps"), QStringLiteral("/home/ann/.local/share/Corvane/Corvane")));
  // The key has to be gone, not stored as an empty string; the setting itself reports the missing
  // choice as "".
  EXPECT_FALSE(preferences.readString("data_dir").has_value());
  EXPECT_EQ(dataDirectory.value(), "");
  EXPECT_EQ(messages.currentMessage(), "Database migrated successfully");
}

TEST_F(SettingsScreenTest, AnotherFolderRunsTheMoveFromTheDefault) {
  auto screen = open(SettingsTab::data);
  // The surrounding spaces must be trimmed: the move below receives "/data/maps". Nothing was
  // stored before, so the move starts from the default directory.
  screen->dataDirectoryField()->setText("  /data/maps  ");
  save(*screen);
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  ASSERT_EQ(moves.size(), 1);
  EXPECT_EQ(moves[0], std::pair(QStringLiteral("/home/ann/.local/share/Corvane/Corvane"), QStringLiteral("/data/maps")));
  EXPECT_EQ(messages.currentMessage(), "Database migrated successfully");
}

TEST_F(SettingsScreenTest, AdoptedExistingDatabaseAndAFailedMove) {
  moveResult = DatabaseMoveResult::adoptedExisting;
  auto screen = open(SettingsTab::data);
  screen->dataDirectoryField()->setText("/data/other");
  save(*screen);
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_EQ(messages.currentMessage(), "Switched to existing database at /data/other");

  // The second screen reads the changed result, so its move is attempted but does not take place.
  moveResult = DatabaseMoveResult::notMoved;
  auto again = open(SettingsTab::data);
  again->dataDirectoryField()->setText("/data/third");
  save(*again);
  QCoreApplication::processEvents();
  // Still the 1 from the first save. There is no event to wait for when nothing should happen,
  // hence the extra round of events above.
  EXPECT_EQ(closed, 1);  // the screen stays open
  // Two entries show that the second save did ask for a move, rather than staying open because it
  // skipped the step.
  EXPECT_EQ(moves.size(), 2);
}

TEST_F(SettingsScreenTest, UnchangedDirectorySavesWithoutAMove) {
  preferences.writeString("data_dir", "/data/maps");
  auto screen = open(SettingsTab::data);
  save(*screen);
  // The field still equals the stored directory, so Save asks for no move and gives the plain
  // message instead of the migration one.
  EXPECT_TRUE(moves.isEmpty());
  EXPECT_EQ(messages.currentMessage(), "Settings saved");
}

// With a catalogue model the runtime lacks, Save runs its set-up behind the progress ring; after
// the screen closed, an address that does not answer is told on the application's bar, whose
// "Test connection" opens the settings again on the AI tab.
TEST_F(SettingsScreenTest, SaveShowsTheRingWhileItRunsAndTellsOfAnAddressThatDoesNotAnswer) {
  test::StoreApp& store = unlockedStore();
  // Wraps the settings of the unlocked store, not the fixture's `settings`, which the theme and
  // text scale keep using.
  TrackedSettings tracked(store.settings);
  AiSettingsSource source;
  RecommendedModel entry;
  entry.modelId = QStringLiteral("qwen3:8b");
  entry.runtime = QStringLiteral("ollama");
  // Offers the model for its own runtime only and an empty list for others. The entry is captured
  // by copy, so the function can be copied freely into the notifier and the services.
  const RecommendedModelsLookup catalogue = [entry](const QString& runtime) {
    return runtime == entry.runtime ? QList<RecommendedModel>{entry} : QList<RecommendedModel>{};
  };
  // `source` and the notifier are declared before the screen, so they outlive it. The credentials
  // and the connection are passed as functions, which look them up in the store when called.
  AiSettingsNotifier notifier({tracked, store.preferences, store.keys, [&]() -> CredentialStore& { return store.database.credentials(); },
                               [&]() -> sql::Connection& { return store.database.connection(); }, catalogue, {}},
                              source);
  test::awaitTask(notifier.load());

  bool sheetOpen = false;
  int reopened = 0;
  auto screen = open(SettingsTab::ai, [&](SettingsScreenServices& services) {
    services.aiProvider.notifier = &notifier;
    services.aiProvider.catalogue = catalogue;
    services.aiProvider.modelSetup.provision = [](QString, QString, QString) -> QCoro::Task<ModelSetupOutcome> {
      co_return ModelSetupOutcome::ready;
    };
    // Holds Save at the set-up step until the test clears the flag. Sleeping through co_await
    // returns to the event loop, so the test can look at the screen in the meantime.
    services.showSetupSheet = [&](QWidget*, QString, QString, QString) -> QCoro::Task<> {
      sheetOpen = true;
      while (sheetOpen) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    };
    services.reopenToTestConnection = [&] { ++reopened; };
  });
  const quint16 port = test::closedLoopbackPort();
  screen->aiProvider()->setBaseUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(port));
  screen->aiProvider()->chooseModel(QStringLiteral("qwen3:8b"));

  auto* saveButton = screen->findChild<QPushButton*>("settings-save-button");
  auto* ring = screen->findChild<QWidget*>("settings_saving");
  EXPECT_TRUE(saveButton->isVisible());
  EXPECT_FALSE(ring->isVisible());
  save(*screen);
  // The flag is set as the sheet starts, so from here Save is known to be halfway: the ring has
  // taken the button's place.
  ASSERT_TRUE(waitUntil([&] { return sheetOpen; }));
  EXPECT_TRUE(screen->isSaving());
  EXPECT_FALSE(saveButton->isVisible());
  EXPECT_TRUE(ring->isVisible());
  // Lets the sheet's loop end, after which Save can run on and close the screen.
  sheetOpen = false;
  ASSERT_TRUE(waitUntil([&] { return closed == 1; }));
  EXPECT_FALSE(ring->isVisible());
  EXPECT_TRUE(saveButton->isVisible());
  EXPECT_EQ(source.value().model, QStringLiteral("qwen3:8b"));

  // Needs a wait of its own, because the connection check reports only after the screen has
  // closed. Waiting for the prefix alone lets the next line show the full text if it differs.
  ASSERT_TRUE(waitUntil([&] { return messages.currentMessage().startsWith("Saved, but"); }));
  EXPECT_EQ(messages.currentMessage(), QStringLiteral("Saved, but 127.0.0.1:%1 did not answer.").arg(port));
  auto* action = messages.currentBar()->findChild<QPushButton*>("message_bar_action");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), "Test connection");
  action->click();
  EXPECT_EQ(reopened, 1);
}

// Whether more than a sliver of `image` differs from its top-left pixel, the surface.
bool holdsMoreThanASurface(const QImage& image) {
  const QColor surface = image.pixelColor(0, 0);
  qsizetype differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) differing += image.pixelColor(x, y) != surface;
  // The threshold is one percent of the pixels: an 800 by 600 image has 480000, so at least 4801
  // must differ.
  return differing > image.width() * image.height() / 100;
}

// The panel of type T that `tab` shows, as its body or inside it.
template <typename T>
T* inTab(SettingsScreen& screen, SettingsTab tab) {
  QWidget* body = screen.tabs()->widget(int(tab));
  // findChild() searches descendants and not the widget itself, so the body is tried first. The
  // result is null if neither matches.
  if (auto* panel = qobject_cast<T*>(body)) return panel;
  return body->findChild<T*>();
}

// Every tab in both themes, the Security and About tabs with the panels the application puts
// there, into the build tree for a look by eye.
TEST_F(SettingsScreenTest, ScreenshotsOfEachTabInBothThemes) {
  test::StoreApp& store = unlockedStore();
  // The picker, the links and the update checker are handed to the panels by address, so they are
  // declared before the screen and outlive it.
  test::ScriptedFilePicker picker;
  test::RecordingUrlLauncher links;
  auto updateOptions = UpdateChecker::defaultOptions();
  updateOptions.currentVersion = "0.1.0";
  UpdateChecker updates(settings.tracked, updateOptions);
  auto screen = open(std::nullopt, [&](SettingsScreenServices& services) {
    services.securityPanel = [&] { return new EncryptionPanel(store.session, &picker, &messages); };
    services.aboutTab = [&] {
      return new AboutTab({{&host, &messages, &updates, &links, nullptr},
                           QStringLiteral(CORVANE_TEST_ASSETS_DIR),
                           QStringLiteral("0.1.0"),
                           QStringLiteral("cdn")});
    };
  });
  auto* security = inTab<EncryptionPanel>(*screen, SettingsTab::security);
  ASSERT_NE(security, nullptr);
  // Without this wait the Security tab could be captured while it is still loading.
  ASSERT_TRUE(waitUntil([&] { return !security->isLoading(); }));
  ASSERT_NE(inTab<AboutTab>(*screen, SettingsTab::about), nullptr);

  // Style and palette belong to the whole application, so one screen can be reused for both
  // themes. In the loop, `theme` is the name used in the file name and hides the fixture's
  // notifier.
  QApplication::setStyle(makeApplicationStyle());
  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    for (int tab = 0; tab < screen->tabs()->count(); ++tab) {
      screen->tabs()->setCurrentIndex(tab);
      // Lets the new palette and the tab change reach the widgets before they are captured.
      QCoreApplication::processEvents();
      // The "AI" tab in the light theme, for example, becomes settings_ai_light.png.
      const QString name = QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/settings_%1_%2.png")
                               .arg(screen->tabs()->tabText(tab).toLower(), QLatin1String(theme));
      EXPECT_TRUE(screen->grab().save(name)) << name.toStdString();
      if (tab == int(SettingsTab::security) || tab == int(SettingsTab::about)) {
        // Captures the tab's own widget, since the tab bar and buttons of the full screen would
        // pass the check even over an empty tab.
        EXPECT_TRUE(holdsMoreThanASurface(screen->tabs()->currentWidget()->grab().toImage()))
            << name.toStdString() << " shows a blank tab";
      }
    }
  }
}

} // namespace
} // namespace corvane
