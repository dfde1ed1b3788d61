/*
 * Checks the find bar as a widget that is told its state and answers with signals. Tests push a
 * whole state through setState and read the named child parts, or act on the parts and count the
 * signals; indexing progress reaches the bar separately, through the notifier it was built with.
 * The last two tests also write pictures of the bar, alone and laid over a canvas, into the
 * screenshot directory. Fonts are pinned so that heights and pictures do not vary with the
 * machine's fonts.
 */
#include "canvas/canvas_fixture.h"
#include "pinned_fonts.h"

#include "app/frame/clamped_text.h"
#include "app/ui/theme.h"
#include "articles/search/embedding_progress.h"
#include "editor/screen/ui/find_in_map_bar.h"
#include "view/ui/canvas/map_canvas.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Looks a part up by type and object name. A miss is reported with the name but does not stop the
// test, since ASSERT cannot be used in a function that returns a value.
template <typename W>
W* part(const FindInMapBar& bar, const char* name) {
  W* found = bar.findChild<W*>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class FindInMapBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.setFont(test::pinnedFont(10));
    bar.resize(FindInMapBar::maxWidth, 48);
    bar.show();
  }
  // isVisibleTo asks whether the part would show if the bar did, so the answer rests on the part's
  // own state and not on whether a window is really on screen.
  bool shown(const char* name) { return part<QWidget>(bar, name)->isVisibleTo(&bar); }

  // Declared before the bar because the bar is given its address: members are built in order and
  // destroyed in reverse, so the notifier outlives the bar.
  EmbeddingProgressNotifier progress;
  FindInMapBar bar{&progress};
};

TEST_F(FindInMapBarTest, CounterButtonsAndStatusRowFollowTheState) {
  EXPECT_FALSE(shown("find_clear"));
  EXPECT_FALSE(shown("find_counter"));
  EXPECT_FALSE(part<QToolButton>(bar, "find_next")->isEnabled());
  EXPECT_FALSE(shown("find_status_row"));
  EXPECT_EQ(part<QLineEdit>(bar, "find_query")->placeholderText(), QStringLiteral("Search nodes"));
  // Taken with the status row hidden, as the height that the row must later add to.
  const int idleHeight = bar.sizeHint().height();

  // A state replaces the previous one as a whole; fields left out of the braces fall back to their
  // defaults. That is why later calls need not switch searching off.
  bar.setState({.query = "oak", .searching = true, .message = "Preparing semantic index (text match)..."});
  EXPECT_TRUE(shown("find_clear"));
  EXPECT_TRUE(shown("find_status_row"));
  EXPECT_TRUE(shown("find_progress"));
  EXPECT_TRUE(shown("find_cancel"));
  EXPECT_FALSE(shown("find_details"));
  // In Qt a progress bar whose minimum and maximum are both 0 shows a busy indicator.
  EXPECT_EQ(part<QProgressBar>(bar, "find_progress")->maximum(),
            0); // runs without a value
  EXPECT_EQ(part<ClampedText>(bar, "find_status_text")->text(),
            QStringLiteral("Preparing semantic index (text match)..."));
  EXPECT_GT(bar.sizeHint().height(), idleHeight);

  // No setState happens between here and the checks, so the details button and the value follow
  // the notifier alone.
  progress.start(8);
  progress.indexing(2, 8);
  EXPECT_TRUE(shown("find_details"));
  QSignalSpy details(&bar, &FindInMapBar::detailsRequested);
  part<QPushButton>(bar, "find_details")->click();
  EXPECT_EQ(details.count(), 1);
  // 2 of 8 is a quarter, shown as 250, so the bar counts in thousandths.
  EXPECT_EQ(part<QProgressBar>(bar, "find_progress")->value(), 250);
  progress.idle();

  bar.setState({.query = "oak", .results = {"a", "b", "c"}, .selectedIndex = 1});
  // The index counts from zero and the counter from one: index 1 of three results reads 2/3.
  EXPECT_EQ(part<QLabel>(bar, "find_counter")->text(), QStringLiteral("2/3"));
  EXPECT_TRUE(part<QToolButton>(bar, "find_previous")->isEnabled());
  EXPECT_TRUE(part<QToolButton>(bar, "find_next")->isEnabled());
  EXPECT_FALSE(shown("find_status_row"));

  // An error opens the status row even though nothing is running, but without cancel, as there is
  // nothing to stop.
  bar.setState({.query = "oak", .results = {"a"}, .error = "Semantic search failed: StateError: gone"});
  EXPECT_TRUE(shown("find_status_row"));
  EXPECT_FALSE(shown("find_cancel"));
  EXPECT_FALSE(shown("find_progress")); // empty space in its place
  EXPECT_EQ(part<ClampedText>(bar, "find_status_text")->text(),
            QStringLiteral("Semantic search failed: StateError: gone"));

  bar.setState({});
  EXPECT_FALSE(shown("find_status_row"));
  EXPECT_FALSE(shown("find_counter"));
}

TEST_F(FindInMapBarTest, EnterSubmitsTheFieldAndClearEmptiesItFirst) {
  QSignalSpy submitted(&bar, &FindInMapBar::submitted);
  QSignalSpy cleared(&bar, &FindInMapBar::clearRequested);
  QSignalSpy next(&bar, &FindInMapBar::nextRequested);
  QLineEdit* field = bar.queryField();
  QTest::keyClicks(field, QStringLiteral(" oak "));
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(submitted.count(), 1);
  // The spaces around the word arrive untouched, so any trimming is left to whoever receives the
  // signal.
  EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral(" oak "));

  bar.setState({.query = " oak ", .results = {"a", "b"}, .selectedIndex = 0});
  QTest::mouseClick(part<QToolButton>(bar, "find_next"), Qt::LeftButton);
  EXPECT_EQ(next.count(), 1);
  // The connection is direct, so the check runs while the signal is being emitted and sees the
  // field as a receiver would. Emptying the field only afterwards would fail here.
  QObject::connect(&bar, &FindInMapBar::clearRequested, [&] { EXPECT_TRUE(field->text().isEmpty()); });
  QTest::mouseClick(part<QToolButton>(bar, "find_clear"), Qt::LeftButton);
  EXPECT_EQ(cleared.count(), 1);
}

TEST_F(FindInMapBarTest, TheFieldFollowsANewQueryButKeepsWhatTheUserIsTyping) {
  QLineEdit* field = bar.queryField();
  bar.setState({.query = "pine", .results = {"a"}, .selectedIndex = 0});
  EXPECT_EQ(field->text(), QStringLiteral("pine"));
  EXPECT_EQ(field->cursorPosition(), 4);
  field->setText(QStringLiteral("pin"));
  // The query is the same as in the previous state, so only the results are new. Writing it back
  // into the field would undo the letter the user has just deleted.
  bar.setState({.query = "pine", .results = {"a", "b"}, .selectedIndex = 1}); // a re-run for an edited map
  EXPECT_EQ(field->text(), QStringLiteral("pin"));
}

// Writes the bar with results and while busy, light and dark, for a look.
TEST(FindInMapBarScreenshots, WithResultsAndWhileBusy) {
  const QString dir = QStringLiteral(CORVANE_SCREENSHOT_DIR);
  ASSERT_TRUE(QDir().mkpath(dir));
  for (const bool dark : {false, true}) {
    EmbeddingProgressNotifier progress;
    FindInMapBar bar(&progress);
    bar.setPalette(dark ? darkPalette() : lightPalette());
    bar.setFont(test::pinnedFont(10));
    // The bar is pictured on its own here, with no canvas behind it to show through.
    bar.setAttribute(Qt::WA_TranslucentBackground, false);
    const auto shoot = [&](const char* name) {
      // The height is taken afresh for each picture because the status row comes and goes between
      // states; pending events are then handled so that layout and painting are finished before
      // the grab.
      bar.resize(FindInMapBar::maxWidth, bar.sizeHint().height());
      bar.show();
      QCoreApplication::processEvents();
      const QString path =
          QStringLiteral("%1/find-bar-%2-%3.png").arg(dir, QLatin1String(name), QLatin1String(dark ? "dark" : "light"));
      EXPECT_TRUE(bar.grab().save(path)) << path.toStdString();
    };
    bar.setState({.query = "garden", .results = {"a", "b", "c", "d", "e"}, .selectedIndex = 1});
    shoot("results");
    // The notifier and the state are separate inputs, so both get the same figures: 14 of 40 is
    // 0.35, or 35%.
    progress.start(40);
    progress.indexing(14, 40, QStringLiteral("Indexing nodes 14/40 (35%)"));
    bar.setState({.query = "garden tools and the shed",
                  .results = {"a", "b"},
                  .selectedIndex = 0,
                  .searching = true,
                  .indexing = true,
                  .progress = 0.35,
                  .done = 14,
                  .total = 40,
                  .message = "Indexing nodes 14/40 (35%)"});
    shoot("busy");
    progress.idle();
    // The long message has no room on one line, so the picture shows how the clamped text deals
    // with it.
    bar.setState({.query = "garden",
                  .error = "Semantic search failed: StateError: Embedding "
                           "model failed to load: "
                           "all-minilm-l6-v2 because the model file could not "
                           "be read from disk"});
    shoot("error");
  }
}

// The bar in the canvas's overlay slot: placed at the top, it grows and shrinks with its status row
// while keeping its place.
TEST(FindInMapBarScreenshots, OnTheCanvas) {
  EmbeddingProgressNotifier progress;
  MapCanvas canvas({});
  canvas.setBaseFont(test::pinnedFont());
  // With animations off, the picture and the geometry show the final positions at once.
  canvas.setAnimationsEnabled(false);
  canvas.resize(1000, 640);
  canvas.setDocument(test::richFixtureMap(), 0);
  auto* bar = new FindInMapBar(&progress);
  bar->setFont(test::pinnedFont(10));
  canvas.setOverlay(CanvasOverlay::findBar, bar);
  canvas.show();
  canvas.fitToScreen();
  bar->setState({.query = "shape", .results = {"shape3", "shape5"}, .selectedIndex = 1});
  // The bar and the canvas are not connected in this test, so the results are given to each by
  // hand.
  canvas.setFindResults({QStringLiteral("shape3"), QStringLiteral("shape5")}, QStringLiteral("shape5"));
  QCoreApplication::processEvents();
  // Measured without a status row, as the height the bar must return to at the end.
  const int oneRow = bar->height();
  EXPECT_EQ(bar->geometry().top(), 16);
  EXPECT_EQ(bar->width(), FindInMapBar::maxWidth);

  // A message alone, with no search running, is enough to open the status row. The bar must grow
  // downwards, so its top stays at 16.
  bar->setState(
      {.query = "shape", .results = {"shape3", "shape5"}, .selectedIndex = 1, .message = "Operation canceled"});
  QCoreApplication::processEvents();
  EXPECT_GT(bar->height(), oneRow);
  EXPECT_EQ(bar->geometry().top(), 16);
  EXPECT_TRUE(canvas.grab().save(QStringLiteral(CORVANE_SCREENSHOT_DIR "/find-bar-on-canvas.png")));
  // Dropping the message must bring back exactly the earlier height, which shows that the overlay
  // shrinks as well as grows.
  bar->setState({.query = "shape", .results = {"shape3", "shape5"}, .selectedIndex = 1});
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->height(), oneRow);
}

} // namespace
} // namespace corvane
