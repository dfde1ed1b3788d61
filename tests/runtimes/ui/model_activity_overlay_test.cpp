/*
 * Checks an overlay that reports model activities as a narrow banner while the application runs
 * and as a card over the whole dimmed window once it is closing. The tests change two shared
 * objects, the activity list and the closing state, let the event loop run, and then find the
 * overlay's child widgets by object name to compare texts, geometry and input handling. Marking
 * the application as closing replaces the banner with the card, so banner checks have to come
 * before it.
 */
#include "runtimes/ui/model_activity_overlay.h"

#include "app/frame/clamped_text.h"
#include "app/ui/theme.h"
#include "runtimes/app_closing.h"
#include "runtimes/model_activities.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using namespace std::chrono_literals;

// Serves as the present: the overlay reads it through its clock callback and activity() counts
// back from it, so elapsed times come out exact however long a test takes.
const QDateTime kNow = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

class ModelActivityOverlayTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so the overlay is already a child of screen when the button
  // joins. Qt stacks later siblings on top, so the overlay has to raise itself to cover the
  // button.
  ModelActivityOverlayTest() {
    auto* column = new QVBoxLayout(&screen);
    column->addWidget(new QLabel("A screen of the application"));
    button = new QPushButton("Under the banner");
    column->addWidget(button);
    column->addStretch();
    screen.resize(900, 600);
    screen.show();
  }
  ModelActivity activity(ModelActivity::Kind kind, const QString& model, std::chrono::seconds ago = 0s) const {
    return {kind, model, kNow.addSecs(-ago.count())};
  }
  // A missing label and an empty one both give an empty string, so comparing with "" does not
  // prove that the label exists.
  QString text(const char* key) const {
    auto* label = overlay.findChild<QLabel*>(key);
    return label ? label->text() : QString();
  }
  void settle() const { test::settleFor(20ms); }

  QWidget screen;
  QPushButton* button = nullptr;
  ModelActivities activities;
  AppClosingState closing;
  // Declared last and so destroyed first: it uses activities and closing, and as a child of screen
  // it would otherwise be deleted by screen's destructor although it is a member.
  ModelActivityOverlay overlay{activities, closing, &screen, [] { return kNow; }};
};

TEST_F(ModelActivityOverlayTest, TheBannerFollowsTheNewestRunningActivityAndLetsClicksThrough) {
  EXPECT_FALSE(overlay.isVisible());
  const int a = activities.begin(activity(ModelActivity::Kind::loading, "A", 65s));
  // B is begun second but started earlier, 3725s ago against 65s, so the newest is the latest
  // begin() and not the latest start time. 3725s is 1h 2min 5s, hence 1:02:05.
  const int b = activities.begin(activity(ModelActivity::Kind::unloading, "B", 3725s));
  settle();
  ASSERT_NE(overlay.banner(), nullptr);
  auto* title = overlay.banner()->findChild<ClampedText*>("model-activity-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Unloading B from memory…");
  EXPECT_EQ(text("model-activity-elapsed"), "1:02:05");
  EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

  activities.end(b);
  settle();
  ASSERT_NE(overlay.banner(), nullptr);
  EXPECT_EQ(overlay.banner()->findChild<ClampedText*>("model-activity-title")->text(), "Loading A into memory…");
  EXPECT_EQ(text("model-activity-elapsed"), "0:01:05");
  activities.end(a);
  settle();
  EXPECT_EQ(overlay.banner(), nullptr);
  EXPECT_FALSE(overlay.isVisible());
}

TEST_F(ModelActivityOverlayTest, TheBannerIsAtMost460WideAtTheTopCentreAndCutsALongNameOnOneLine) {
  const QString name = "<b>hf.co/organisation/" + QString("very-long-model-name-").repeated(8) + "Q4_K_M</b>";
  activities.begin(activity(ModelActivity::Kind::offloaded, name));
  settle();
  ASSERT_NE(overlay.banner(), nullptr);
  // x is (900 - 460) / 2 = 220. The height is read from the banner itself, so only position and
  // width are pinned.
  EXPECT_EQ(overlay.banner()->geometry(), QRect((900 - 460) / 2, 8, 460, overlay.banner()->height()));
  auto* title = overlay.banner()->findChild<ClampedText*>("model-activity-title");
  const QStringList lines = title->shownLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].startsWith("Answering with <b>hf.co/")) << lines[0].toStdString();  // as written, never markup
  EXPECT_TRUE(lines[0].endsWith(u'…'));

  // Narrower than 460, the window leaves a margin of 8 on each side.
  screen.resize(300, 600);
  settle();
  EXPECT_EQ(overlay.banner()->geometry().left(), 8);
  EXPECT_EQ(overlay.banner()->width(), 300 - 16);
}

TEST_F(ModelActivityOverlayTest, ClosingDimsTheWholeWindowWithACardForEachActivityKind) {
  struct Case {
    std::optional<ModelActivity::Kind> kind;
    QString title;
    QString text;
  };
  const QList<Case> cases = {
      {ModelActivity::Kind::loading, "Loading m into memory…", "The runtime is reading the weights. A large model can take a minute."},
      {ModelActivity::Kind::unloading, "Unloading m from memory…",
       "Freeing the memory it holds. The runtime answers when the weights are really gone."},
      {ModelActivity::Kind::offloaded, "Answering with m on the CPU…",
       "This prompt needs a larger context window than the graphics card can hold, so part of the model is running in system "
       "memory. The reply will be slow."},
      {std::nullopt, "Closing…", "Finishing up. The window closes as soon as this is done."},
  };
  // Focus starts on a widget under the overlay, so the focus check at the end passes only if the
  // overlay took it over.
  button->setFocus();
  closing.markAppClosing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const int number = c.kind ? activities.begin(activity(*c.kind, "m", 7s)) : -1;
    settle();
    EXPECT_EQ(overlay.banner(), nullptr);
    ASSERT_NE(overlay.shutdownCard(), nullptr);
    EXPECT_EQ(overlay.geometry(), screen.rect());
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    // QRect::center() rounds down: a card 400 wide at x = 250 spans 250 to 649 and reports 449, so
    // 1 off is allowed.
    EXPECT_LE(std::abs(overlay.shutdownCard()->geometry().center().x() - 450), 1);
    EXPECT_EQ(text("shutdown-title"), c.title);
    EXPECT_EQ(text("shutdown-text"), c.text);
    EXPECT_EQ(text("model-activity-elapsed"), c.kind ? "0:00:07" : "");
    if (c.kind) activities.end(number);
  }
  // The dimmed window holds every click, key and shortcut.
  EXPECT_EQ(screen.childAt(button->geometry().center()), &overlay);
  EXPECT_EQ(screen.focusWidget(), &overlay);
  // Qt creates a ShortcutOverride event unaccepted, so acceptance must come from a handler. It
  // makes Qt deliver Ctrl+W as a key press instead of triggering a shortcut.
  QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_W, Qt::ControlModifier);
  QApplication::sendEvent(&overlay, &shortcut);
  EXPECT_TRUE(shortcut.isAccepted());
}

TEST_F(ModelActivityOverlayTest, Screenshots) {
  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    const QString long_ = "hf.co/lmstudio-community/" + QString("Meta-Llama-3.1-8B-Instruct-").repeated(3) + "GGUF";
    const int banner = activities.begin(activity(ModelActivity::Kind::loading, long_, 42s));
    settle();
    EXPECT_TRUE(screen.grab().save(QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/activity_banner_%1.png").arg(QLatin1String(theme))));
    activities.end(banner);
    settle();
  }
  // Comes after the banner pictures, because nothing in this test takes the closing state back.
  closing.markAppClosing();
  const QList<std::pair<const char*, std::optional<ModelActivity::Kind>>> kinds = {
      {"loading", ModelActivity::Kind::loading}, {"unloading", ModelActivity::Kind::unloading},
      {"offloaded", ModelActivity::Kind::offloaded}, {"closing", std::nullopt}};
  for (const auto& [theme, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    for (const auto& [name, kind] : kinds) {
      const int number = kind ? activities.begin(activity(*kind, "qwen2.5:7b-instruct", 83s)) : -1;
      settle();
      EXPECT_TRUE(screen.grab().save(
          QStringLiteral(CORVANE_TEST_OUTPUT_DIR "/closing_%1_%2.png").arg(QLatin1String(name), QLatin1String(theme))));
      if (kind) activities.end(number);
    }
  }
}

} // namespace
} // namespace corvane::runtimes
