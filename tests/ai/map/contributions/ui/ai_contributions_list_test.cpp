/*
 * Checks the widgets that show a node's AI contributions against rows written to a database and
 * read back through nodeContributions, so that tiles get rows as the reader builds them. The
 * widget under test is placed in a holder window, events are run, and its labels are then found by
 * object name. A clock that stands still makes the ages the same on any run. The holder is
 * replaced at the next showing and takes its widget with it, so a pointer from an earlier showing
 * must not be used after that.
 */
#include "ai/map/contributions/ui/ai_contribution_tile.h"
#include "ai/map/contributions/ui/ai_contributions_list.h"
#include "app/frame/clamped_text.h"
#include "commands/commands_fixture.h"
#include "view/canvas/ai_contributions.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <optional>

namespace corvane::test {
namespace {

// Epoch seconds. The fixture's clock stands 300 s later, so a row with this time reads "5m ago";
// one written 7200 s earlier is 7500 s old and reads "2h ago".
constexpr qint64 written = 1'700'000'000;

// Tiles and lists built from the rows of a real map database, at a fixed clock.
class AiContributionsListTest : public CommandsFixture {
 protected:
  void addRow(const QString& id, const QString& type, const QString& model, const std::optional<QString>& preview,
              qint64 addedAt = written) {
    // Node a and map m are fixed here and must match what row() asks for. An absent preview is
    // bound as a default SqlValue, which keeps it apart from a preview of blank text.
    db().write("INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at, "
               "content_preview) VALUES (?, 'a', 'm', ?, ?, ?, ?)",
               {id, type, model, addedAt, preview ? sql::SqlValue(*preview) : sql::SqlValue()},
               {QStringLiteral("ai_contributions"), sql::ChangeKind::insert});
  }
  schema::DbAiContribution row(const QString& id) {
    for (const schema::DbAiContribution& row : nodeContributions(db(), "m", "a"))
      if (row.id == id) return row;
    // ADD_FAILURE fails the test without leaving it, as an ASSERT cannot stand in a function that
    // returns a value; the caller goes on with a default row.
    ADD_FAILURE() << "no row " << id.toStdString();
    return {};
  }
  // Shown at a fixed width, so that the preview wraps where it would in a narrow panel.
  template <typename W>
  W* shown(W* widget) {
    holder = std::make_unique<QWidget>();
    // Parented before the holder is shown, because a child added to a visible parent stays hidden
    // until it is shown itself. The holder owns the widget from here on, hence the bare new in the
    // tests.
    widget->setParent(holder.get());
    holder->resize(320, 400);
    widget->setGeometry(0, 0, 320, widget->sizeHint().height());
    holder->show();
    QApplication::processEvents();
    // The first height came from a hint taken before the widget was laid out at this width, so the
    // hint is asked again once events have run.
    widget->resize(320, widget->sizeHint().height());
    QApplication::processEvents();
    return widget;
  }

  // Declared before holder and so destroyed after it: the clock outlives the widgets built with
  // it.
  RelativeTimeClock clock{[] { return QDateTime::fromSecsSinceEpoch(written + 5 * 60, Qt::UTC); }, QTimeZone(0)};
  std::unique_ptr<QWidget> holder;
};

TEST_F(AiContributionsListTest, ATileShowsItsBadgeSourceAndPreviewAsPlainText) {
  const QString longPreview = QStringLiteral("A long research note that goes on and on about the topic. ").repeated(12);
  struct Case {
    QString type;
    QString model;
    std::optional<QString> preview;
    QString badge;
    QString color;
    std::optional<QString> shownPreview; // nothing: no preview line
  };
  // Beside the five known types, "extend" shows the fallback badge for a type without its own. A
  // line break in a preview becomes a space, a preview of white space gets no preview line, just
  // like an absent one, and markup in the model or the preview stays literal.
  const Case cases[] = {
      {"child_node", "qwen2.5:7b", "Release checklist", "NODE", "#1976d2", "Release checklist"},
      {"detail", "qwen2.5:7b", "Covers the beta", "DETAIL", "#2e7d32", "Covers the beta"},
      {"note", "qwen2.5:7b", "A researched\nnote", "NOTE", "#f57f17", "A researched note"},
      {"link", "qwen2.5:7b", "https://example.com", "LINK", "#7c4dff", "https://example.com"},
      {"paper", "qwen2.5:7b", "Attention is all", "PAPER", "#00838f", "Attention is all"},
      {"extend", "qwen2.5:7b", "From a newer version", "AI", "#546e7a", "From a newer version"},
      {"note", "qwen2.5:7b", " \n\t ", "NOTE", "#f57f17", std::nullopt},
      {"note", "qwen2.5:7b", std::nullopt, "NOTE", "#f57f17", std::nullopt},
      {"note", "<i>model</i> <b", "<b>x</b> & y", "NOTE", "#f57f17", "<b>x</b> & y"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Earlier rows stay in the table, so the ids c0, c1 and so on keep row() from finding the
    // wrong one.
    const QString id = QStringLiteral("c%1").arg(n++);
    addRow(id, c.type, c.model, c.preview);
    auto* tile = shown(new AiContributionTile(row(id), clock));
    const std::string what = id.toStdString() + " " + c.type.toStdString();
    EXPECT_EQ(tile->badge().text, c.badge) << what;
    EXPECT_EQ(tile->badge().color.name(), c.color) << what;
    auto* badge = tile->findChild<QLabel*>("ai_contribution_badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), c.badge);
    auto* source = tile->findChild<QLabel*>("ai_contribution_source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->textFormat(), Qt::PlainText) << what;
    EXPECT_EQ(source->text(), c.model + QStringLiteral("  \u00B7  5m ago")) << what;
    auto* preview = tile->findChild<ClampedText*>("ai_contribution_preview");
    // Fails both when an expected preview is missing and when a blank one still gets a widget.
    ASSERT_EQ(preview != nullptr, c.shownPreview.has_value()) << what;
    if (preview) {
      EXPECT_EQ(preview->shownLines(), QStringList{*c.shownPreview}) << what;
    }
  }

  addRow("long", "note", "qwen2.5:7b", longPreview);
  auto* preview = shown(new AiContributionTile(row("long"), clock))->findChild<ClampedText*>("ai_contribution_preview");
  ASSERT_NE(preview, nullptr);
  // Where the lines break depends on the font, so only the start, the number of lines and the
  // closing ellipsis are checked, not the exact split.
  const QStringList lines = preview->shownLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("A long research note"));
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
  EXPECT_EQ(preview->text(), longPreview.simplified()) << "the whole preview stays, only the painting is cut";
  EXPECT_EQ(preview->sizeHint().height(), 2 * preview->fontMetrics().lineSpacing());
}

TEST_F(AiContributionsListTest, TheListHasItsHeadingAndATilePerRowInTheOrderGiven) {
  QPixmap red(16, 16);
  red.fill(Qt::red);
  const auto headingOf = [](QWidget* list) { return list->findChild<QLabel*>("ai_contributions_heading"); };

  auto* empty = shown(new AiContributionsList({}, QIcon(red), clock));
  ASSERT_NE(headingOf(empty), nullptr);
  EXPECT_EQ(headingOf(empty)->text(), "AI CONTRIBUTIONS");
  EXPECT_TRUE(headingOf(empty)->font().bold());
  EXPECT_EQ(headingOf(empty)->palette().color(QPalette::WindowText).name(), "#7c4dff");
  EXPECT_EQ(empty->findChild<QLabel*>("ai_contributions_icon")->pixmap().toImage().pixelColor(8, 8), QColor(Qt::red));
  auto* none = empty->findChild<QLabel*>("ai_contributions_empty");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), "No AI contributions yet.");
  EXPECT_TRUE(none->font().italic());
  EXPECT_TRUE(empty->findChildren<AiContributionTile*>().isEmpty());

  addRow("old", "note", "m", "older", written - 7200);
  addRow("new", "link", "m", "newer");
  // Has the same time as "new", so time alone does not settle which of the two comes first. The
  // test therefore compares the tiles with the rows as read and fixes only the last badge.
  addRow("same", "paper", "m", "as new");
  const QList<schema::DbAiContribution> rows = nodeContributions(db(), "m", "a");
  auto* list = shown(new AiContributionsList(rows, QIcon(red), clock));
  EXPECT_EQ(list->findChild<QLabel*>("ai_contributions_empty"), nullptr);
  QStringList badges;
  for (auto* tile : list->findChildren<AiContributionTile*>()) badges.append(tile->badge().text);
  QStringList expected;
  for (const schema::DbAiContribution& row : rows) expected.append(contributionBadge(row.contributionType).text);
  EXPECT_EQ(badges, expected);
  EXPECT_EQ(badges.last(), "NOTE") << "the oldest comes last";
  const QStringList times = [&] {
    QStringList all;
    for (auto* source : list->findChildren<QLabel*>("ai_contribution_source")) all.append(source->text());
    return all;
  }();
  EXPECT_EQ(times, (QStringList{"m  \u00B7  5m ago", "m  \u00B7  5m ago", "m  \u00B7  2h ago"}));
}

} // namespace
} // namespace corvane::test
