/*
 * Drives the Find papers dialog against a dataset served over loopback and checks the phase,
 * message, tiles and size it ends up with. The fixture supplies the search terms; a test then
 * serves the files, opens the dialog and runs the event loop through settled() until the phase
 * leaves running. Serving has to come before opening, because opening starts the search. `enabled`
 * is read when the dialog is made, but `reachable` each time a store is opened, so a test can
 * bring the service back between a failure and a retry. The body is replaced as the phase changes,
 * so widgets are looked up again after each wait.
 */
#include "app/frame/clamped_text.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/progress_circle.h"
#include "articles/ui/find_papers_dialog.h"
#include "articles/ui/find_papers_message.h"
#include "articles/ui/paper_result_tile.h"
#include "corpus_fixture.h"
#include "recording_url_launcher.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace corvane::test {
namespace {

using Phase = FindPapersDialogState::Phase;

// The first text is the one the dialog quotes in its subtitle and in the nothing-found message.
// The second has half its weight in the search.
const QList<WeightedText> kNodeTexts{{QStringLiteral("Surface codes"), 1.0}, {QStringLiteral("Quantum computing"), 0.5}};

// The dialog over the fixture's dataset; `reachable` decides whether the store it opens talks to
// the loopback service or to a port nobody listens on.
class FindPapersDialogTest : public CorpusFixture {
 protected:
  // The terms fix the hit order for "Surface codes": 2409.00001 has both words at 250, 2409.12345
  // has "codes" at 200 and hep-th/9901001 has it at 20. Changing these numbers can reorder the
  // lists expected below.
  FindPapersDialogTest() {
    builder.terms(QStringLiteral("2409.00001"), {{QStringLiteral("surface"), 250}, {QStringLiteral("codes"), 250}});
    builder.terms(QStringLiteral("2409.12345"), {{QStringLiteral("codes"), 200}});
    builder.terms(QStringLiteral("hep-th/9901001"), {{QStringLiteral("codes"), 20}});
  }

  FindPapersParts parts() {
    return FindPapersParts{.store = [this]() -> QCoro::Task<std::shared_ptr<CorpusStore>> {
                             CorpusStoreOptions chosen = options();
                             // Nothing sent to this port arrives at the fixture's server, so
                             // requestCount() stays at 0 while the service is out of reach.
                             if (!reachable) chosen.address = QUrl(QStringLiteral("https://127.0.0.1:1/"));
                             co_return co_await CorpusStore::create(chosen);
                           },
                           .recordTopicHits = [](QStringList, std::shared_ptr<ArticleCorpus>) {},
                           .invalidateStoreSize = [] {}};
  }

  // Set `enabled` before calling this. The dialog keeps using the fixture through parts() and the
  // launcher, so it must be gone before the fixture is.
  std::unique_ptr<FindPapersDialog> open(QList<WeightedText> texts = kNodeTexts) {
    auto dialog = std::make_unique<FindPapersDialog>(std::move(texts), enabled, parts(), launcher);
    dialog->show();
    return dialog;
  }

  // Serves the dataset with the descriptor's reply held back for `delay`, so the search is still
  // running meanwhile. One build names all files: another would name other search files.
  void serveWithDescriptorHeld(std::chrono::milliseconds delay) {
    const QMap<QString, QByteArray> files = builder.build();
    for (auto it = files.begin(); it != files.end(); ++it) {
      const bool descriptor = it.key() == QStringLiteral("dataset.json");
      server.respond("/topic-map/" + it.key().toUtf8(),
                     CannedResponse{.body = it.value(), .headerDelay = descriptor ? delay : std::chrono::milliseconds(0)});
    }
  }

  // Returns false after 20 seconds, and also for a closed dialog, whose state is null. After a
  // click on retry it relies on the click itself putting the phase back to running; otherwise the
  // old failed phase would pass as settled.
  static bool settled(FindPapersDialog& dialog) {
    return QTest::qWaitFor([&] { return dialog.state() && dialog.state()->phase() != Phase::running; }, 20000);
  }
  // Gives an empty string when the body holds no message, as when it shows results.
  static QString messageOf(FindPapersDialog& dialog) {
    auto* message = dialog.body()->findChild<FindPapersMessage*>();
    return message ? message->label()->text() : QString();
  }
  // findChildren() goes through siblings in the order they were added to their parent, so the ids
  // come out in list order as long as the tiles are created in that order.
  static QStringList shownIds(FindPapersDialog& dialog) {
    QStringList ids;
    for (auto* tile : dialog.body()->findChildren<PaperResultTile*>()) ids << tile->found().paper.id;
    return ids;
  }

  bool reachable = true;
  RecordingUrlLauncher launcher;
};

TEST_F(FindPapersDialogTest, OffShowsTheTurnedOffMessageAndSendsNothing) {
  serveDataset();
  enabled = false;
  auto dialog = open();
  // Checked without waiting: a dialog that is turned off has its phase as soon as it opens.
  EXPECT_EQ(dialog->state()->phase(), Phase::off);
  EXPECT_EQ(messageOf(*dialog), QStringLiteral("Article data is turned off — turn it on in Settings → AI."));
  EXPECT_FALSE(dialog->body()->findChild<FindPapersMessage*>()->retryButton());
  // Gives a request sent by mistake time to arrive before the count is read.
  QTest::qWait(100);
  EXPECT_EQ(requestCount(), 0);
  // The message spans the body and is as tall as its wrapped text needs.
  QLabel* label = dialog->body()->findChild<FindPapersMessage*>()->label();
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
  EXPECT_EQ(dialog->body()->findChild<FindPapersMessage*>()->width(), dialog->body()->width());
}

TEST_F(FindPapersDialogTest, ShowsTheIndicatorWhileRunningThenResultsInHitOrderBetweenDividers) {
  serveWithDescriptorHeld(std::chrono::milliseconds(400));
  auto dialog = open();
  // The descriptor is held for 400 ms, so the phase and the indicator can be read here before any
  // result could replace them.
  EXPECT_EQ(dialog->state()->phase(), Phase::running);
  EXPECT_TRUE(dialog->body()->findChild<ProgressCircle*>());
  ASSERT_TRUE(settled(*dialog));
  ASSERT_EQ(dialog->state()->phase(), Phase::found) << messageOf(*dialog).toStdString();
  EXPECT_EQ(shownIds(*dialog), (QStringList{"2409.00001", "2409.12345", "hep-th/9901001"}));
  // Tiles and 1-pixel dividers alternate in the list.
  auto* scroll = qobject_cast<QScrollArea*>(dialog->body());
  // The body is asked for again after the wait, since the one that held the indicator has given
  // way to a scroll area.
  ASSERT_TRUE(scroll);
  auto* column = scroll->widget()->layout();
  QStringList kinds;
  for (int i = 0; i < column->count(); ++i) {
    QWidget* widget = column->itemAt(i)->widget();
    // The tile is tested first, so a tile that is also a frame would not count as a divider.
    // Layout items without a widget give null in both casts and are passed over.
    if (qobject_cast<PaperResultTile*>(widget)) kinds << QStringLiteral("tile");
    else if (auto* line = qobject_cast<QFrame*>(widget)) kinds << QStringLiteral("divider %1").arg(line->maximumHeight());
  }
  // Three tiles have two dividers: there is none above the first tile or below the last.
  EXPECT_EQ(kinds, (QStringList{"tile", "divider 1", "tile", "divider 1", "tile"}));
}

TEST_F(FindPapersDialogTest, UnreachableNamesTheServiceAndRetrySearchesAgain) {
  serveDataset();
  reachable = false;
  auto dialog = open();
  ASSERT_TRUE(settled(*dialog));
  EXPECT_EQ(dialog->state()->phase(), Phase::failed);
  // The text names the public host, not the loopback address that was really tried.
  EXPECT_EQ(messageOf(*dialog), QStringLiteral("Could not reach paperwick.corvane.app."));
  EXPECT_EQ(requestCount(), 0);
  // The store function reads this flag when called, so the retry succeeds only if it opens a store
  // again instead of reusing the failed attempt.
  reachable = true;
  QPushButton* retry = dialog->body()->findChild<FindPapersMessage*>()->retryButton();
  ASSERT_TRUE(retry);
  QTest::mouseClick(retry, Qt::LeftButton);
  ASSERT_TRUE(settled(*dialog));
  EXPECT_GT(requestCount(), 0);
  EXPECT_EQ(shownIds(*dialog), (QStringList{"2409.00001", "2409.12345", "hep-th/9901001"}));
}

TEST_F(FindPapersDialogTest, NewerDataAsksForANewerApp) {
  // Has to be set before serveDataset(), so that the served descriptor carries the higher version.
  builder.descriptorPatch = {{"format_version", 2}};
  serveDataset();
  auto dialog = open();
  ASSERT_TRUE(settled(*dialog));
  EXPECT_EQ(messageOf(*dialog), QStringLiteral("Newer article data needs a newer version of the app."));
  // A retry is offered here as for an unreachable service, while the turned-off and nothing-found
  // messages have none.
  EXPECT_TRUE(dialog->body()->findChild<FindPapersMessage*>()->retryButton());
}

TEST_F(FindPapersDialogTest, NothingFoundQuotesTheNodesOwnText) {
  serveDataset();
  auto dialog = open({{QStringLiteral("Zebra migration"), 1.0}, {QStringLiteral("Animals"), 0.5}});
  ASSERT_TRUE(settled(*dialog));
  EXPECT_EQ(dialog->state()->phase(), Phase::empty);
  // Only the first text is quoted; "Animals" takes part in the search but is not shown.
  EXPECT_EQ(messageOf(*dialog), QStringLiteral("No papers found for “Zebra migration”."));
  EXPECT_FALSE(dialog->body()->findChild<FindPapersMessage*>()->retryButton());
  EXPECT_EQ(dialog->findChild<ClampedText*>(QStringLiteral("find_papers_subtitle"))->text(), QStringLiteral("Zebra migration"));
}

TEST_F(FindPapersDialogTest, ClosingWhileTheReplyIsHeldDropsTheSearch) {
  serveWithDescriptorHeld(std::chrono::milliseconds(300));
  auto dialog = open();
  ASSERT_EQ(dialog->state()->phase(), Phase::running);
  // Kept so that the pointer comparison below can show that the body was never swapped after
  // closing.
  QWidget* shownBody = dialog->body();
  dialog->reject();
  // Closing drops the state at once, which is why a late reply has nothing left to update.
  EXPECT_FALSE(dialog->state());
  // Longer than the 300 ms the reply is held, so the reply comes in after the dialog was closed.
  QTest::qWait(800);
  EXPECT_EQ(dialog->body(), shownBody) << "nothing is shown after closing";
  EXPECT_FALSE(dialog->findChild<PaperResultTile*>());
  // The dropped search still runs to its end over this fixture's server and store: it must end
  // before the fixture goes.
  qsizetype seen = -1;
  // Stops once 300 ms pass without a new request, or after 100 rounds, about 30 seconds. With
  // counts of 1, 4 and 4, `seen` goes from -1 to 1 to 4 and the third check ends the loop.
  // Starting at -1 forces at least one wait, as no count can equal it.
  for (int i = 0; i < 100 && server.requests().size() != seen; ++i) {
    seen = server.requests().size();
    QTest::qWait(300);
  }
}

TEST_F(FindPapersDialogTest, ATapOpensTheAbstractPageOldStyleIdsIncluded) {
  serveDataset();
  auto dialog = open();
  ASSERT_TRUE(settled(*dialog));
  const auto tiles = dialog->body()->findChildren<PaperResultTile*>();
  ASSERT_EQ(tiles.size(), 3);
  // The click lands near the corner instead of the default centre, so the tile itself has to
  // react, not just a text inside it. The last tile goes first to show that links follow the
  // clicks and not the list.
  QTest::mouseClick(tiles[2], Qt::LeftButton, {}, QPoint(4, 4));
  QTest::mouseClick(tiles[0], Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(launcher.launched, (QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/hep-th/9901001")),
                                           QUrl(QStringLiteral("https://arxiv.org/abs/2409.00001"))}));
}

TEST_F(FindPapersDialogTest, ExpandFillsTheWindowAndRestoreGoesBackTo560) {
  serveDataset();
  QWidget window;
  window.resize(1200, 900);
  window.show();
  // The dialog is turned off, so no search runs and no dataset is needed. Being declared after its
  // parent window, it is destroyed first and the window does not delete it a second time.
  FindPapersDialog dialog(kNodeTexts, false, parts(), launcher, &window);
  dialog.show();
  // The height is capped at the window's height less 48, which is 852 for this window.
  const int normalHeight = std::min(int(computeDialogHeight(QSize(1200, 900), 0.8, 400)), 900 - 48);
  EXPECT_EQ(dialog.size(), QSize(560, normalHeight));
  dialog.setExpanded(true);
  EXPECT_EQ(dialog.size(), QSize(1200, 900));
  dialog.setExpanded(false);
  EXPECT_EQ(dialog.size(), QSize(560, normalHeight));
  window.resize(500, 420);
  // The dialog is already restored; the call is repeated for the smaller window. 560 no longer
  // fits there, so the width becomes 500 - 80 = 420 and the height may be at most 420 - 48 = 372.
  dialog.setExpanded(false);
  EXPECT_EQ(dialog.size(), QSize(500 - 80, std::min(int(computeDialogHeight(QSize(500, 420), 0.8, 400)), 420 - 48)))
      << "the margins are kept on a small window";
}

} // namespace
} // namespace corvane::test
