/*
 * Checks what a result tile says about a paper, first through the function that builds the details
 * line and then on finished tiles. A tile needs only a filled FoundPaper and a launcher, so the
 * papers are made by hand and no search runs.
 */
#include "app/frame/clamped_text.h"
#include "articles/ui/paper_result_tile.h"
#include "recording_url_launcher.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Fills the parts of the details line and fixes the id and title. Authors and abstract stay unset,
// so a test that wants them adds them afterwards.
FoundPaper paper(std::optional<QString> created, QStringList categories, std::optional<QString> topic) {
  return FoundPaper{.paper = {.id = QStringLiteral("2409.12345"), .title = QStringLiteral("T"), .categories = std::move(categories),
                              .created = std::move(created)},
                    .topicLabel = std::move(topic)};
}

TEST(PaperResultTileTest, TheDetailsLineJoinsWhatIsKnown) {
  // Known parts are joined with a middle dot and the categories among themselves with a space.
  // "2024-09-18" gives 2024, while "202" is too short for a year and leaves the line empty. An
  // unknown part takes its separator with it.
  const struct {
    const char* name;
    FoundPaper found;
    QString line;
  } cases[] = {
      {"nothing known", paper(std::nullopt, {}, std::nullopt), QString()},
      {"a date too short for a year", paper(QStringLiteral("202"), {}, std::nullopt), QString()},
      {"all three", paper(QStringLiteral("2024-09-18"), {"quant-ph", "cs.IT"}, QStringLiteral("Quantum error correction")),
       QStringLiteral("2024 · quant-ph cs.IT · Quantum error correction")},
      {"year and topic", paper(QStringLiteral("1999"), {}, QStringLiteral("Strings")), QStringLiteral("1999 · Strings")},
      {"categories only", paper(std::nullopt, {"hep-th"}, std::nullopt), QStringLiteral("hep-th")},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(paperDetailsLine(entry.found), entry.line);
  }
}

TEST(PaperResultTileTest, ShowsOutsideTextAsTypedAndLeavesOutUnknownLines) {
  test::RecordingUrlLauncher launcher;
  FoundPaper full = paper(QStringLiteral("2024"), {"quant-ph"}, std::nullopt);
  full.paper.title = QStringLiteral("<b>x</b> & y");
  full.paper.authors = QStringLiteral("<i>A.</i> Author");
  full.paper.abstract = QStringLiteral("Codes on a torus.");
  PaperResultTile tile(full, launcher);
  EXPECT_EQ(tile.title()->textFormat(), Qt::PlainText);
  EXPECT_EQ(tile.title()->text(), QStringLiteral("<b>x</b> & y"));
  EXPECT_EQ(tile.id()->text(), QStringLiteral("arXiv:2409.12345"));
  // The accessor gives null when the tile has no such line, so this must stop the test before the
  // next line uses the pointer.
  ASSERT_TRUE(tile.authors());
  EXPECT_EQ(tile.authors()->text(), QStringLiteral("<i>A.</i> Author"));
  ASSERT_TRUE(tile.abstractText());

  FoundPaper bare = paper(std::nullopt, {}, std::nullopt);
  // Authors made up of spaces count as unknown, just like authors that were never set.
  bare.paper.authors = QStringLiteral("  ");
  PaperResultTile empty(bare, launcher);
  // The details label exists even with nothing to say and is then empty, whereas the authors and
  // abstract labels are not there at all.
  EXPECT_EQ(empty.details()->text(), QString());
  EXPECT_FALSE(empty.authors());
  EXPECT_FALSE(empty.abstractText());
}

} // namespace
} // namespace corvane
