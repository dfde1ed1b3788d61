/*
 * Operates the article-data settings section as a user would and checks what it shows, what
 * reaches the settings file and what happens in the cache. open() builds a hub over the real
 * settings and the loopback server, waits for its values, and puts a section into the host widget.
 * Clicks then travel from the section through the hub to the settings and the store, and come back
 * as changed labels, chips and messages. Saving is asynchronous, so tests poll the file for it.
 * Settings or cache files a test starts from must be in place before open(), or be reloaded
 * through the hub.
 */
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/log/time_text.h"
#include "app/ui/theme.h"
#include "articles/corpus/article_data_hub.h"
#include "articles/corpus/article_data_texts.h"
#include "articles/corpus/ui/article_data_section.h"
#include "articles/store/article_data_host.h"
#include "corpus_fixture.h"
#include "settings/tracked_settings.h"
#include "storage/store/session/session_key_slot.h"
#include "support/recording_file_opener.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane::test {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

// The section over the application's article-data hub: a real settings file and the cache store
// over the test dataset on the loopback TLS service.
class ArticleDataSectionTest : public CorpusFixture {
 protected:
  // The settings file is read and written with this key, so it must be set before a test stores
  // anything.
  ArticleDataSectionTest() { keys.set(MasterKey(QByteArray(32, '\x05'))); }

  // Hides the fixture's open(store), which is why tests call that one as CorpusFixture::open.
  // Assigning a new hub destroys the old one, so a section from an earlier call must be gone by
  // then.
  ArticleDataSection& open() {
    hub = std::make_unique<ArticleDataHub>(
        settings, ArticleDataHub::Options{[this] { return data.path(); }, QUrl(server.baseUrl()), server.clientTls()});
    hub->loadAtUnlock();
    // Both loads are awaited before the section is built, so it starts from the stored values and
    // not from defaults.
    awaitTask(hub->settings.loaded());
    awaitTask(hub->topics.loaded());
    // The layout makes `host` the parent and owner of the section; `section` is just a pointer to
    // it.
    section = new ArticleDataSection({*hub, &opener, &messages});
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(section);
    layout->addStretch(1);
    host.resize(600, 700);
    host.show();
    // The cache size is found asynchronously. Waiting here lets tests read the size line straight
    // after open().
    EXPECT_TRUE(waitUntil([&] { return hub->storeSize().has_value(); }));
    return *section;
  }

  // Writes to the file directly, past TrackedSettings and the hub. A hub that is already open sees
  // the change after another load.
  void storeSettings(SettingsMap map) { awaitTask(file.writeSettings(std::move(map))); }
  SettingsMap stored() { return file.readSettings(); }

  // A cached file of `size` bytes that takes no room on disk.
  void cacheSparseFile(const QString& name, qint64 size) {
    QDir().mkpath(QFileInfo(cacheFolder() + u'/' + name).absolutePath());
    QFile sparse(cacheFolder() + u'/' + name);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(size));
  }

  template <typename T = QWidget>
  T* child(const char* name) {
    T* found = host.findChild<T*>(QLatin1String(name));
    // A fatal assertion cannot be used in a function that returns a value, so the missing name is
    // reported here and the caller gets the null pointer.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QString text(const char* name) { return child<QLabel>(name)->text(); }
  // Empty when no bar is shown, so comparing with an empty string checks that the user was told
  // nothing.
  QString messageBarText() const {
    auto* label = messages.currentBar() ? messages.currentBar()->findChild<QLabel*>("message_bar_text") : nullptr;
    return label ? label->text() : QString();
  }
  // The topic chips in the order shown.
  QStringList chips() {
    QStringList shown;
    // isVisible() also requires the host to be shown, which open() does; chips that are hidden do
    // not count.
    for (auto* chip : host.findChildren<QToolButton*>())
      if (chip->objectName().startsWith(QLatin1String("paperwick_topic_")) && chip->isVisible()) shown << chip->text();
    return shown;
  }

  // The order of these members matters. The file refers to the keys and the tracked settings to
  // the file, so each is declared after what it uses. `host` comes after `hub` and is therefore
  // destroyed first, taking the section with it while the hub still exists.
  SessionKeySlot keys;
  SettingsFile file{keys, [this] { return data.path(); }};
  TrackedSettings settings{file};
  std::unique_ptr<ArticleDataHub> hub;
  QWidget host;
  MessageBarHost messages{&host};
  RecordingFileOpener opener;
  ArticleDataSection* section = nullptr;
};

TEST_F(ArticleDataSectionTest, SwitchingOffIsSavedAndEndsTheDownloadUnderWay) {
  serveDataset();
  const QByteArray body = QByteArray(R"({"a":")") + QByteArray(4000, 'x') + "\"}";
  // The name is derived from the body, so the two have to be built together.
  const QString name = contentAddressedName(QStringLiteral("papers/slow"), body, false);
  // Twenty chunks 200 ms apart stretch the response to about four seconds, leaving the click at
  // 300 ms well inside the transfer.
  server.respond("/topic-map/" + name.toUtf8(),
                 CannedResponse{.body = body, .chunkDelay = std::chrono::milliseconds(200), .chunks = 20});
  storeSettings({{"paperwick_ever_used", true}});
  open();
  auto* enabled = child<QCheckBox>("paperwick_enabled_switch");
  EXPECT_TRUE(enabled->isChecked());
  EXPECT_EQ(text("paperwick_network_use"),
            QStringLiteral("The AI tools: Downloads files from ") + QLatin1String(kArticleDataHost) + u'.');
  auto store = awaitTask(hub->store());
  // Set up before the fetch because the next line blocks until the fetch ends, and the timer fires
  // from the event loop running meanwhile. Using the checkbox as context drops the call should the
  // widget be gone.
  QTimer::singleShot(300, enabled, [enabled] { enabled->click(); });
  EXPECT_EQ(corpusFailureOf(store->fetchFile(name)).failure(), CorpusFailure::cancelled);
  // The default of true makes an absent entry count as not yet saved.
  ASSERT_TRUE(waitUntil([&] { return stored().value("paperwick_enabled", true) == false; }));
  EXPECT_FALSE(enabled->isChecked());
  // Ending the download this way is the user's own choice, so it must not appear as an error.
  EXPECT_EQ(messageBarText(), QString());
}

TEST_F(ArticleDataSectionTest, ACapChoiceEvictsAndTheSizeLineFollows) {
  // Two files of 100 MiB fit the cap of 500 MB but not one of 150 MB, where dropping either leaves
  // 100.
  cacheSparseFile(QStringLiteral("papers/a.0123456789ab.json"), 100 * kMiB);
  cacheSparseFile(QStringLiteral("papers/b.0123456789ab.json"), 100 * kMiB);
  open();
  EXPECT_EQ(text("paperwick_size_line"), QStringLiteral("Downloaded: 200.0 MB"));
  auto* cap = child<QComboBox>("paperwick_cap_dropdown");
  EXPECT_EQ(cap->currentText(), QStringLiteral("500 MB"));
  const int choice = cap->findText(QStringLiteral("150 MB"));
  cap->setCurrentIndex(choice);
  // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
  // the test emits it.
  emit cap->activated(choice);
  // Read without waiting: the eviction and the new size line must be complete when the signal
  // returns. The save below may come later; 150 * 1024 * 1024 is 157286400.
  EXPECT_EQ(text("paperwick_size_line"), QStringLiteral("Downloaded: 100.0 MB"));
  EXPECT_TRUE(waitUntil([&] { return stored().value("paperwick_cap_bytes", 0) == 157286400; }));
}

TEST_F(ArticleDataSectionTest, ACapThatIsNoChoiceSelectsNoneAndIsShownAsTheHint) {
  storeSettings({{"paperwick_cap_bytes", 314572800}});
  open();
  auto* cap = child<QComboBox>("paperwick_cap_dropdown");
  // 314572800 bytes are 300 MiB, for which the list has no entry. With index -1 the combo box
  // shows its placeholder, so the real cap stays visible without posing as a choice.
  EXPECT_EQ(cap->currentIndex(), -1);
  EXPECT_EQ(cap->placeholderText(), QStringLiteral("300.0 MB"));
}

TEST_F(ArticleDataSectionTest, TheStatusLineAndSizeFollowASearchAndDeleteEmptiesTheCache) {
  serveDataset();
  storeSettings({{"paperwick_ever_used", true}});
  open();
  EXPECT_FALSE(child("paperwick_status_line")->isVisible()) << "nothing checked yet";
  EXPECT_EQ(text("paperwick_size_line"), QStringLiteral("Downloaded: nothing"));
  EXPECT_FALSE(child("paperwick_delete_button")->isEnabled());
  EXPECT_FALSE(child("paperwick_open_folder_button")->isEnabled());

  // Opening the dataset through the hub's own store does what a search would: it fetches files and
  // records when the data was checked.
  CorpusFixture::open(awaitTask(hub->store()));
  QCoreApplication::processEvents();
  ASSERT_TRUE(child("paperwick_status_line")->isVisible());
  // The expected time comes from the store's own status, so the check does not depend on when the
  // test runs.
  EXPECT_EQ(text("paperwick_status_line"),
            QStringLiteral("Article data ") + builder.version + QStringLiteral(", checked ") +
                formatClockTime(hub->existingStore()->lastDatasetStatus()->checkedAt) + u'.');
  EXPECT_NE(text("paperwick_size_line"), QStringLiteral("Downloaded: nothing"));
  EXPECT_TRUE(child("paperwick_delete_button")->isEnabled());
  ASSERT_TRUE(child("paperwick_open_folder_button")->isEnabled());

  child<QPushButton>("paperwick_open_folder_button")->click();
  ASSERT_TRUE(waitUntil([&] { return !opener.opened.isEmpty(); }));
  EXPECT_EQ(opener.opened, QStringList{cacheFolder()});

  child<QPushButton>("paperwick_delete_button")->click();
  ASSERT_TRUE(waitUntil([&] { return text("paperwick_size_line") == QStringLiteral("Downloaded: nothing"); }));
  // The folder itself stays; its contents must go, hidden entries included.
  EXPECT_TRUE(QDir(cacheFolder()).exists());
  EXPECT_TRUE(QDir(cacheFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_FALSE(child("paperwick_delete_button")->isEnabled());
  EXPECT_FALSE(child("paperwick_open_folder_button")->isEnabled());
  EXPECT_EQ(messageBarText(), QStringLiteral("Downloaded article data deleted."));
}

TEST_F(ArticleDataSectionTest, TopicsShowTheFollowedThenThePinnedAndATapPinsOrUnpins) {
  open();
  EXPECT_TRUE(child("paperwick_topics_empty")->isVisible());
  storeSettings({{"paperwick_topic_hits", {{"cs.AI", 5}, {"math.CO", 3}, {"q-bio", 1}}},
                 {"paperwick_pinned", {"hep-th", "astro-ph", "cs.AI"}}});
  // The hub loaded its topics in open(), before these were written, so it has to read them again.
  awaitTask(hub->topics.load());
  QCoreApplication::processEvents();
  EXPECT_FALSE(child("paperwick_topics_empty")->isVisible());
  // Followed topics lead by hits, cs.AI with 5 and math.CO with 3. The remaining pins follow by
  // code, and cs.AI appears once though it is also pinned. q-bio has a single hit and no pin, so
  // it is absent.
  EXPECT_EQ(chips(), (QStringList{"cs.AI", "math.CO", "astro-ph", "hep-th"}));
  auto* followedAndPinned = child<QToolButton>("paperwick_topic_cs.AI");
  EXPECT_TRUE(followedAndPinned->isChecked());
  EXPECT_EQ(followedAndPinned->toolTip(), plainToolTip(QStringLiteral("Unpin cs.AI")));
  auto* followed = child<QToolButton>("paperwick_topic_math.CO");
  EXPECT_FALSE(followed->isChecked());
  EXPECT_EQ(followed->toolTip(), plainToolTip(QStringLiteral("Pin math.CO: keep all of it offline")));

  // Unpinned, a topic that is not followed leaves the list; a followed one stays.
  child<QToolButton>("paperwick_topic_astro-ph")->click();
  ASSERT_TRUE(waitUntil([&] { return chips() == QStringList{"cs.AI", "math.CO", "hep-th"}; })) << chips().join(' ').toStdString();
  child<QToolButton>("paperwick_topic_cs.AI")->click();
  // cs.AI stays because of its 5 hits, so the list looks the same as before and the checked state
  // is what shows the change. The chip is looked up again on each poll instead of reusing the
  // earlier pointer.
  ASSERT_TRUE(waitUntil([&] { return chips() == QStringList{"cs.AI", "math.CO", "hep-th"} &&
                                     !host.findChild<QToolButton*>("paperwick_topic_cs.AI")->isChecked(); }));
  child<QToolButton>("paperwick_topic_math.CO")->click();
  // The stored list now lacks astro-ph and cs.AI, which were unpinned above, and has gained
  // math.CO.
  ASSERT_TRUE(waitUntil([&] { return stored()["paperwick_pinned"] == SettingsMap({"hep-th", "math.CO"}); }))
      << stored()["paperwick_pinned"].dump();
  EXPECT_TRUE(child<QToolButton>("paperwick_topic_math.CO")->isChecked());
}

// A store that fails is told, and the choice holds for this run.
TEST_F(ArticleDataSectionTest, WithTheSettingsLockedAChoiceIsToldUnsavedAndHoldsForThisRun) {
  // The pin gives the third case a chip to click. As none of the cases manages to save, it is
  // still in the file by then.
  storeSettings({{"paperwick_pinned", {"hep-th"}}});
  const QString unsaved = QStringLiteral("The setting could not be saved; it holds until the app closes.");
  struct Case {
    const char* name;
    std::function<void()> choose;
    std::function<bool()> holds;
  };
  // The actions and checks look up their widgets when they run, since each round builds a new
  // section.
  const QList<Case> cases = {
      {"the switch", [&] { child<QCheckBox>("paperwick_enabled_switch")->click(); },
       [&] { return !hub->settings.value().enabled && !child<QCheckBox>("paperwick_enabled_switch")->isChecked(); }},
      {"the cap",
       [&] {
         auto* cap = child<QComboBox>("paperwick_cap_dropdown");
         cap->setCurrentIndex(0);
         emit cap->activated(0);
       },
       [&] { return hub->settings.value().capBytes == 157286400; }},
      {"a chip", [&] { child<QToolButton>("paperwick_topic_hep-th")->click(); },
       [&] { return !hub->topics.value().pinned.contains(QStringLiteral("hep-th")); }},
  };
  for (const Case& c : cases) {
    // The previous round forgot the key. The same bytes are needed again, or open() could not read
    // the file written above.
    keys.set(MasterKey(QByteArray(32, '\x05')));
    section = nullptr;
    // A widget takes one layout, so the old one must go before open() adds another. Deleting a
    // layout leaves its widgets alive, hence the section is deleted separately, before open()
    // replaces the hub it refers to. In the first round there is neither, and both steps do
    // nothing.
    delete host.layout();
    qDeleteAll(host.findChildren<ArticleDataSection*>(Qt::FindDirectChildrenOnly));
    // All cases expect the same text, so a bar left from the previous round would satisfy the wait
    // below at once.
    messages.hide();
    open();
    // After open(), so that loading succeeds and the save made by the choice is what fails.
    keys.forget();
    c.choose();
    EXPECT_TRUE(waitUntil([&] { return messageBarText() == unsaved; })) << c.name;
    // Checks the value held in memory, which must follow the choice although the file did not.
    EXPECT_TRUE(c.holds()) << c.name;
  }
}

// The section in its states, light and dark, into the build tree for a look by eye.
TEST_F(ArticleDataSectionTest, Screenshots) {
  serveDataset();
  storeSettings({{"paperwick_ever_used", true},
                 {"paperwick_topic_hits", {{"quant-ph", 4}, {"cs.IT", 3}}},
                 {"paperwick_pinned", {"quant-ph", "hep-th"}}});
  open();
  QApplication::setStyle(makeApplicationStyle());
  const auto shoot = [&](const char* name) {
    for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
      QApplication::setPalette(palette);
      // Lets the widgets handle the palette change before the picture is taken.
      QCoreApplication::processEvents();
      // quant-ph has 4 hits and cs.IT 3, so both are followed; hep-th is there by its pin. A
      // palette change must neither lose nor reorder them.
      EXPECT_EQ(chips(), (QStringList{"quant-ph", "cs.IT", "hep-th"})) << theme << ": the chips follow the palette";
      const QString path = QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/article_data_%1_%2.png").arg(QLatin1String(name), QLatin1String(theme));
      EXPECT_TRUE(host.grab().save(path)) << path.toStdString();
    }
  };
  // Two states in two palettes make four images. They are not compared with stored ones; the test
  // fails if a picture cannot be saved or the chips differ.
  shoot("empty");
  CorpusFixture::open(awaitTask(hub->store()));
  QCoreApplication::processEvents();
  shoot("downloaded");
}

} // namespace
} // namespace corvane::test
