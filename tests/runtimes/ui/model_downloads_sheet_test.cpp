/*
 * Runs the downloads sheet against a real download manager whose two runtime drivers are scripted.
 * A test first sets what a driver holds and which events each pull sends, then opens the sheet,
 * begins downloads without awaiting them, and polls the manager's registry or the widgets until
 * the expected state appears. Rows, labels and buttons are found by object names that end in the
 * model id, and the order of the sections is read from the list's layout. The delete confirmation,
 * the modal way of showing the sheet and the icons of a single row are tested separately.
 */
#include "runtimes/ui/model_downloads_sheet.h"
#include "runtimes/model_catalogue.h"
#include "runtimes/ui/model_download_row.h"
#include "scripted_runtime_driver.h"

#include "app/log/fire_and_forget.h"
#include "app/ui/theme.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;
using corvane::test::waitUntil;
using test::ScriptedRuntimeDriver;

// Takes the strings by value so that they live in the coroutine's frame: begin() returns while the
// download is still suspended, and references to its arguments would dangle.
QCoro::Task<> started(ModelDownloadManager* manager, QString endpoint, QString model, QString runtime) {
  co_await manager->start(std::move(endpoint), std::move(model), std::move(runtime));
}

class ModelDownloadsSheetTest : public ::testing::Test {
 protected:
  // Asking for each driver once makes the factories below run, which fills ollamaDriver and
  // lmStudioDriver. The tests write through these pointers before they open a sheet.
  ModelDownloadsSheetTest() {
    drivers->driverFor("ollama");
    drivers->driverFor("lmstudio");
    window.resize(720, 900);
    window.show();
  }
  // The sheet goes first, while the manager it uses still exists; deleting null is fine for tests
  // that never call open(). The condition that is never true just runs the event loop for 50ms, so
  // that suspended coroutines can finish while the members are alive. A scripted transfer looks at
  // its cancel token every 10ms.
  ~ModelDownloadsSheetTest() override {
    delete sheet;
    manager.dispose();
    waitUntil([] { return false; }, 50ms);
  }

  // Returns once the sheet has its report, so set up the driver before calling this. A failed
  // ASSERT leaves only this helper and not the test that called it.
  void open(const QString& runtime = "ollama") {
    sheet = new ModelDownloadsSheet({.manager = &manager, .drivers = drivers.get()}, endpoint, runtime, &window);
    sheet->resize(720, 700);
    sheet->show();
    ASSERT_TRUE(waitUntil([&] { return sheet->report().has_value(); }));
  }
  void begin(const QString& model, const QString& runtime = "ollama") { fireAndForget(started(&manager, endpoint, model, runtime)); }
  template <class T = QWidget>
  T* find(const QString& name) const {
    return sheet->findChild<T*>(name);
  }
  // Hidden labels count as empty, like missing ones. isVisibleTo() asks about visibility relative
  // to the sheet, so the result does not depend on whether the window itself is on screen.
  QString text(const QString& name) const {
    const QLabel* label = find<QLabel>(name);
    return label && label->isVisibleTo(sheet) ? label->text() : QString();
  }
  bool shown(const QString& name) const {
    const QWidget* widget = find(name);
    return widget && widget->isVisibleTo(sheet);
  }
  // Section titles and row names in the order they are laid out.
  QStringList layout() const {
    QWidget* list = find("downloads-list");
    QStringList ordered;
    // Spacers have no widget and are skipped. Visibility is not looked at, so a hidden widget left
    // in the layout would still be listed.
    for (int i = 0; i < list->layout()->count(); ++i)
      if (QWidget* widget = list->layout()->itemAt(i)->widget()) ordered.append(widget->objectName());
    return ordered;
  }

  QWidget window;
  ScriptedRuntimeDriver* ollamaDriver = nullptr;
  ScriptedRuntimeDriver* lmStudioDriver = nullptr;
  // The factories hand over ownership and keep a plain pointer for the tests. Those pointers are
  // declared earlier, because their null initialisers would otherwise run after this member is
  // built.
  std::unique_ptr<LocalRuntimeDrivers> drivers = std::make_unique<LocalRuntimeDrivers>(
      [this] {
        auto driver = std::make_unique<ScriptedRuntimeDriver>();
        ollamaDriver = driver.get();
        return driver;
      },
      [this] {
        auto driver = std::make_unique<ScriptedRuntimeDriver>();
        lmStudioDriver = driver.get();
        return driver;
      });
  // Declared after drivers, so it is destroyed before the drivers it points to.
  ModelDownloadManager manager{{.drivers = drivers.get()}};
  QString endpoint = "http://127.0.0.1:11434";
  ModelDownloadsSheet* sheet = nullptr;
};

TEST_F(ModelDownloadsSheetTest, AnUnreachableRuntimeListsEveryCatalogueModelAsAvailable) {
  ollamaDriver->reachable = false;
  open();
  EXPECT_TRUE(shown("downloads-unreachable-banner"));
  EXPECT_EQ(text("downloads-unreachable-banner"),
            "Ollama is not responding at http://127.0.0.1:11434, so what it already has is unknown. Start it from Settings, then reopen this.");
  const QStringList laid = layout();
  ASSERT_FALSE(laid.isEmpty());
  EXPECT_EQ(laid.first(), "downloads-section-available");
  // One heading plus one row for each catalogue model, which leaves no room for another section.
  EXPECT_EQ(laid.size(), 1 + recommendedModelsFor("ollama").size());
  EXPECT_EQ(text("downloads-title"), "Ollama downloads");
}

TEST_F(ModelDownloadsSheetTest, SectionsFollowTheRegistryAndAModelOutsideTheCatalogueComesLast) {
  const QString first = recommendedModelsFor("ollama").at(0).modelId;
  const QString second = recommendedModelsFor("ollama").at(1).modelId;
  const QString third = recommendedModelsFor("ollama").at(2).modelId;
  ollamaDriver->installed = {{third, 5}};
  ollamaDriver->pulls[first] = {test::bytesEvent(2'000'000'000, 4'000'000'000)};
  ollamaDriver->pulls["someone/<b>custom</b>"] = {test::bytesEvent(10, 100)};
  ollamaDriver->pulls[second] = {test::errorEvent("write /models: no space left on device")};
  open();
  begin(first);
  begin(second);
  // Waiting for this failure leaves one transfer running when the custom model begins, so it does
  // not have to compete with two others.
  ASSERT_TRUE(waitUntil([&] { return manager.registry().find({second, "ollama"})->status == DownloadStatus::failed; }));
  begin("someone/<b>custom</b>");
  ASSERT_TRUE(waitUntil([&] { return manager.registry().find({"someone/<b>custom</b>", "ollama"})->status == DownloadStatus::downloading; }));
  ASSERT_TRUE(waitUntil([&] { return manager.registry().find({first, "ollama"})->status == DownloadStatus::downloading; }));

  const QStringList laid = layout();
  const qsizetype ongoing = laid.indexOf("downloads-section-ongoing");
  const qsizetype failed = laid.indexOf("downloads-section-failed");
  const qsizetype completed = laid.indexOf("downloads-section-completed");
  const qsizetype available = laid.indexOf("downloads-section-available");
  ASSERT_TRUE(ongoing == 0 && ongoing < failed && failed < completed && completed < available) << laid.join(",").toStdString();
  // With the expected rows the list starts as ongoing 0, first 1, custom 2, failed 3, second 4,
  // completed 5, third 6, available 7. So mid(1, 3 - 1) takes the two ongoing rows, and the next
  // two checks take one row each. The custom model stands after the catalogue model in its
  // section.
  EXPECT_EQ(laid.mid(1, failed - 1), (QStringList{"download-row-" + first, "download-row-someone/<b>custom</b>"}));
  EXPECT_EQ(laid.mid(failed + 1, completed - failed - 1), QStringList{"download-row-" + second});
  EXPECT_EQ(laid.mid(completed + 1, available - completed - 1), QStringList{"download-row-" + third});

  EXPECT_EQ(text("download-subtitle-someone/<b>custom</b>"), "someone/<b>custom</b>");
  // The id contains tags on purpose: with automatic text format the label would render them
  // instead of showing the id as written.
  EXPECT_EQ(find<QLabel>("download-subtitle-someone/<b>custom</b>")->textFormat(), Qt::PlainText);
  EXPECT_FALSE(shown("download-size-someone/<b>custom</b>"));
  EXPECT_EQ(text("download-status-" + first), "Downloading");
  EXPECT_EQ(text("download-bytes-" + first), "2 GB of 4 GB");
  EXPECT_TRUE(shown("download-action-cancel-" + first));
  EXPECT_EQ(find<QPushButton>("download-action-cancel-" + first)->text(), "Cancel");
  EXPECT_EQ(text("download-status-" + second), "Failed");
  EXPECT_TRUE(shown("download-error-details-" + second));
  EXPECT_TRUE(shown("download-action-retry-" + second));
  EXPECT_EQ(text("download-status-" + third), "Downloaded");
  EXPECT_FALSE(shown("download-action-start-" + third));

  // A change to one record leaves the other rows alone.
  ModelDownloadRow* untouched = sheet->row("downloads-section-failed", second);
  // The counter and the pointer together show that cancelling another model neither refreshed nor
  // replaced this row.
  const int before = untouched->updates();
  // Running transfers loop over their own copy of the events, so this affects only pulls that
  // start later.
  ollamaDriver->pulls.clear();
  fireAndForget(manager.cancel({first, "ollama"}));
  ASSERT_TRUE(waitUntil([&] { return manager.registry().find({first, "ollama"})->status == DownloadStatus::canceled; }));
  EXPECT_EQ(untouched->updates(), before);
  EXPECT_EQ(sheet->row("downloads-section-failed", second), untouched);
  EXPECT_EQ(text("download-status-" + first), "Canceled");
  EXPECT_TRUE(text("download-note-" + first).startsWith("Canceled. Ollama keeps the layers"));
  EXPECT_TRUE(shown("download-action-start-" + first));

  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    sheet->rebuild();
    const QString path = QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/downloads_sheet_%1.png").arg(QLatin1String(theme));
    EXPECT_TRUE(sheet->grab().save(path)) << path.toStdString();
  }
}

TEST_F(ModelDownloadsSheetTest, AQueuedLmStudioDownloadDetachesAndLeavesTheQueueWithItsNote) {
  const QList<RecommendedModel> models = recommendedModelsFor("lmstudio");
  // None of these scripts ends in an error, so each started transfer holds its place until it is
  // cancelled. With three begun, two run and the third stays queued. The catalogue needs at least
  // three LM Studio models for this.
  for (int i = 0; i < 3; ++i) lmStudioDriver->pulls[models[i].modelId] = {test::bytesEvent(10, 100)};
  open("lmstudio");
  for (int i = 0; i < 3; ++i) begin(models[i].modelId, "lmstudio");
  const QString queued = models[2].modelId;
  ASSERT_TRUE(waitUntil([&] { return shown("download-action-cancel-" + queued); }));
  EXPECT_EQ(text("download-status-" + queued), "Queued");
  EXPECT_EQ(find<QPushButton>("download-action-cancel-" + queued)->text(), "Detach");
  find<QPushButton>("download-action-cancel-" + queued)->click();
  ASSERT_TRUE(waitUntil([&] { return text("download-status-" + queued) == "Canceled"; }));
  EXPECT_EQ(text("download-note-" + queued), "Removed from the queue. Nothing had started.");
  // The cancelled model never reached the driver; only the first two pulls did.
  EXPECT_EQ(lmStudioDriver->pullsStarted, 2);
}

TEST_F(ModelDownloadsSheetTest, TheDeleteConfirmationSaysWhatGoes) {
  ModelDownload download;
  download.key = {"qwen/qwen2.5-7b", "lmstudio"};
  download.displayName = "Qwen 2.5 (7B)";
  download.bytesDone = 1'500'000'000;
  std::optional<bool> answer;
  // The lambda captures nothing and gets everything as parameters. The closure is a temporary that
  // is gone after this statement, while parameters are kept in the coroutine's frame until the
  // dialog is answered.
  fireAndForget([](QWidget* parent, ModelDownload d, std::optional<bool>* out) -> QCoro::Task<> {
    *out = co_await confirmDiscard(parent, d);
  }(&window, download, &answer));
  QDialog* dialog = nullptr;
  // The condition also assigns dialog, so the pointer is set once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (dialog = window.findChild<QDialog*>("discard-confirm-dialog")) && dialog->isVisible(); }));
  const QString body = dialog->findChild<QLabel*>("discard-confirm-body")->text();
  EXPECT_EQ(body, "1.5 GB of Qwen 2.5 (7B) has been downloaded. Deleting it frees the space, and downloading again starts from the "
                  "beginning rather than resuming.\n\nIf LM Studio is still fetching this model, stop it there first \u2014 it keeps the "
                  "file open while it writes.");
  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/discard_confirm_%1.png").arg(QLatin1String(theme))));
  }
  dialog->findChild<QPushButton*>("discard-confirm-delete")->click();
  // The optional tells a dialog that is still open from one answered with false.
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);
}

TEST_F(ModelDownloadsSheetTest, TheSheetTakesAtMostThreeQuartersOfTheWindow) {
  bool closed = false;
  fireAndForget([](ModelDownloadsSheet::Services services, QWidget* parent, QString endpoint, bool* done) -> QCoro::Task<> {
    co_await showModelDownloadsSheet(services, parent, endpoint, "ollama");
    *done = true;
  }({.manager = &manager, .drivers = drivers.get()}, &window, endpoint, &closed));
  ModelDownloadsSheet* shownSheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (shownSheet = window.findChild<ModelDownloadsSheet*>()) && shownSheet->isVisible(); }));
  // For a window 900 high the limits are 675 and 225. The lower one catches a sheet that collapses
  // to almost nothing.
  EXPECT_LE(shownSheet->height(), window.height() * 3 / 4);
  EXPECT_GT(shownSheet->height(), window.height() / 4);
  shownSheet->findChild<QPushButton*>("downloads-close-button")->click();
  EXPECT_TRUE(waitUntil([&] { return closed; }));
}

TEST_F(ModelDownloadsSheetTest, TheUnreachableLineInAScreenshot) {
  // Has to be set before open(), which waits for the report that the banner depends on.
  ollamaDriver->reachable = false;
  open();
  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->grab().save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/downloads_unreachable_%1.png").arg(QLatin1String(theme))));
  }
}

// The colours of an icon's pixels, without the image's other properties.
QList<QRgb> iconPixels(const QIcon& icon) {
  // The pixmap can differ from 24 by 24, for example on a screen with a higher pixel ratio, so the
  // loops use the image's own size.
  const QImage image = icon.pixmap(24, 24).toImage();
  QList<QRgb> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) pixels << image.pixel(x, y);
  return pixels;
}

TEST(ModelDownloadRowTest, ASwitchOfThemeRedrawsEveryIcon) {
  // The palette belongs to the whole application, so it is put back at the end for the tests that
  // follow.
  const QPalette before = QApplication::palette();
  QApplication::setPalette(lightPalette());
  // Built under the light palette and then switched, while the row named fresh is built under the
  // dark one. Equal pixels therefore mean that the older row redrew its icons. Swapping the order
  // of construction and switch would make the comparison prove nothing.
  ModelDownloadRow shown(QStringLiteral("m"), QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("Ollama"), [](DownloadAction) {});
  QApplication::setPalette(darkPalette());
  QCoreApplication::processEvents();  // as the running application would
  ModelDownloadRow fresh(QStringLiteral("m"), QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("Ollama"), [](DownloadAction) {});
  // findChild() also finds hidden buttons, so all five icons are compared whatever the row
  // currently offers.
  for (const char* action : {"reattach", "retry", "discard", "cancel", "start"}) {
    const QString key = QStringLiteral("download-action-%1-m").arg(QLatin1String(action));
    EXPECT_EQ(iconPixels(shown.findChild<QPushButton*>(key)->icon()), iconPixels(fresh.findChild<QPushButton*>(key)->icon())) << action;
  }
  QApplication::setPalette(before);
}

} // namespace
} // namespace corvane::runtimes
