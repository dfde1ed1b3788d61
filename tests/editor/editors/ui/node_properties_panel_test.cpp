/*
 * Checks the node properties panel by building it over a shown window and looking up its child
 * widgets by object name. Nodes come from the fixture's store, and AI contributions are rows
 * written to its database, which an open panel picks up by itself, so the checks on them poll with
 * waitUntil. `open` replaces the panel held by the fixture, while one test goes through the
 * showNodeProperties coroutine to see the order of closing and research. Widgets of an earlier
 * build linger until their deferred delete is delivered, so lookups that follow a rebuild flush
 * those events first. Link launches are read from a recording launcher.
 */
#include "editor/editors/ui/node_properties_panel.h"
#include "ai/map/contributions/ui/ai_contribution_tile.h"
#include "app/frame/clamped_text.h"
#include "app/log/fire_and_forget.h"
#include "commands/commands_fixture.h"
#include "app/ui/theme.h"
#include "recording_url_launcher.h"
#include "support/pixel_checks.h"
#include "support/wait_until.h"
#include "view/canvas/ai_contributions.h"

#include <QFrame>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace corvane::test {
namespace {

// The panel over a shown window, reading AI contributions from a real map database.
class NodePropertiesPanelTest : public CommandsFixture {
 protected:
  NodePropertiesPanelTest() {
    window.resize(1000, 700);
    window.show();
  }

  // Builds the new panel before the assignment deletes the previous one, so a pointer returned by
  // an earlier call is dangling afterwards. The services carry no research callback, which is why
  // the tests using this helper expect a disabled research button. Processing events at the end
  // lets the show and layout work run before sizes and texts are checked.
  NodePropertiesPanel* open(const MapNode& node, bool showAiContributions = false) {
    panel =
        std::make_unique<NodePropertiesPanel>(node, NodePropertiesServices{links, &db()}, showAiContributions, &window);
    panel->show();
    QApplication::processEvents();
    return panel.get();
  }
  QStringList texts() const {
    QStringList all;
    for (auto* label : panel->findChildren<QLabel*>()) all.append(label->text());
    return all;
  }
  // A child of the panel as built last: earlier builds are gone first.
  template <typename T>
  T* part(const char* name) const {
    // A widget released with deleteLater is still found as a child until its DeferredDelete event
    // is delivered. Delivering those events here keeps findChild from returning a part of the
    // previous build.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return panel->findChild<T*>(name);
  }
  // Gives null when the panel has no such button, so a test should assert on it before the first
  // use.
  QToolButton* research() const { return panel->findChild<QToolButton*>("node-properties-ai-research-button"); }
  // Writes one row for node 'a' of map 'm', so only a panel opened on that node shows it. The last
  // argument of the write names the changed table and the kind of change, and the tests rely on an
  // open panel noticing the row without being opened again. `addedAt` decides the place in the
  // list, newest first.
  void addContribution(const QString& id, const QString& type = QStringLiteral("note"),
                       qint64 addedAt = 1'700'000'000) {
    db().write(
        "INSERT INTO ai_contributions (id, node_id, map_id, contribution_type, model_name, added_at, "
        "content_preview) VALUES (?, 'a', 'm', ?, 'test-model', ?, 'A researched note')",
        {id, type, addedAt}, {QStringLiteral("ai_contributions"), sql::ChangeKind::insert});
  }
  // The badges of the tiles shown, top to bottom.
  QStringList tileBadges() const {
    // Without this flush, tiles replaced by a rebuild would still be counted, and a wait for
    // exactly two or three badges could miss its moment.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList badges;
    for (auto* tile : panel->findChildren<AiContributionTile*>()) badges.append(tile->badge().text);
    return badges;
  }

  // Members are destroyed in reverse order, so `panel` goes first and takes itself out of the
  // window's children. Declared the other way round, the window would delete its child panel and
  // the unique_ptr would then delete it a second time. `links` has to outlive the panel too, since
  // the panel's services are built from it.
  QWidget window;
  RecordingUrlLauncher links;
  std::unique_ptr<NodePropertiesPanel> panel;
};

TEST_F(NodePropertiesPanelTest, ANodeWithOnlyReservedAttributesGetsTheCompactForm) {
  MapNode node = stored("a");
  // An attribute whose key starts with "cvx." does not count as content, so the node still gets
  // the compact form.
  node.attributes = {{"cvx.analysisKey", "k"}};
  open(node);
  EXPECT_TRUE(panel->isCompact());
  EXPECT_TRUE(texts().contains("No properties"));
  EXPECT_TRUE(texts().contains("This node has no links, tags, attributes, or notes yet."));
  ASSERT_NE(research(), nullptr);
  EXPECT_EQ(research()->text(), "Generate first note with AI");
  EXPECT_FALSE(research()->isEnabled()) << "no AI on this editor";
}

// Runs the whole flow once for a node without a note and once with one, as the two forms label
// their research button differently. The callback looks at the panel at the very moment research
// starts, which a check after the click could not do.
TEST_F(NodePropertiesPanelTest, BothResearchButtonsCloseThePanelAndThenOpenResearch) {
  MapNode noted = stored("a");
  noted.noteHtml = QStringLiteral("<p>Old</p>");
  for (const MapNode& node : {stored("a"), noted}) {
    int opened = 0;
    bool panelGoneWhenOpened = false;
    NodePropertiesServices services{links, &db()};
    services.research = [&] {
      ++opened;
      // A closed panel may still exist as a hidden child until its deferred delete runs, so being
      // absent and being invisible both count as gone.
      panelGoneWhenOpened = window.findChildren<NodePropertiesPanel*>().isEmpty() ||
                            !window.findChild<NodePropertiesPanel*>()->isVisible();
    };
    bool done = false;
    // The coroutine lambda captures nothing and gets everything as parameters. Parameters are kept
    // in the coroutine's frame, while captures would live in the temporary lambda object, which is
    // gone by the time the coroutine resumes. `finished` points at a local of the loop body, so
    // the wait for `done` below also keeps that local alive long enough.
    fireAndForget([](QWidget* over, MapNode shown, NodePropertiesServices s, bool* finished) -> QCoro::Task<> {
      co_await showNodeProperties(over, std::move(shown), std::move(s));
      *finished = true;
    }(&window, node, services, &done));
    QApplication::processEvents();
    auto* shown = window.findChild<NodePropertiesPanel*>();
    ASSERT_TRUE(shown);
    auto* button = shown->findChild<QToolButton*>("node-properties-ai-research-button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), node.noteHtml ? "AI Research" : "Generate first note with AI");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(panelGoneWhenOpened);
    // Removes the closed panel before the next round, whose findChild on the window could
    // otherwise return this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(NodePropertiesPanelTest, TheFullPanelShowsTheNodesSectionsAndAlwaysTheNote) {
  MapNode node = stored("a");
  // An empty text makes the panel show "(node)" as its title.
  node.text.clear();
  node.tags = {"alpha", "beta"};
  // One ordinary and one reserved key: the first must be listed, and the second must stay out even
  // when the ATTRIBUTES section is shown.
  node.attributes = {{"owner", "team"}, {"cvx.analysisRole", "module"}};
  open(node);
  EXPECT_FALSE(panel->isCompact());
  const QStringList shown = texts();
  EXPECT_TRUE(shown.contains("(node)"));
  for (const char* heading : {"TAGS", "ATTRIBUTES", "NOTE", "alpha", "beta", "owner", "team"})
    EXPECT_TRUE(shown.contains(heading)) << heading;
  EXPECT_FALSE(shown.contains("cvx.analysisRole"));
  EXPECT_FALSE(shown.contains("LINK"));
  EXPECT_FALSE(shown.contains("AI CONTRIBUTIONS")) << "no rows and not asked for";
  EXPECT_TRUE(shown.contains("No note yet. Use AI Research to generate one."));
  EXPECT_EQ(research()->text(), "AI Research");
  EXPECT_FALSE(research()->isEnabled());
}

TEST_F(NodePropertiesPanelTest, OnlyWebAndMailLinksAreOpened) {
  struct Case {
    QString link;
    bool opened;
  };
  // The upper-case MAILTO case shows that the scheme is compared without regard to case. A refused
  // link still gets its row, and clicking that row simply launches nothing.
  for (const Case& c : {Case{"ftp://files.example/x", false}, Case{"javascript:alert(1)", false},
                        Case{"MAILTO:someone@example.com", true}, Case{"https://example.com/docs", true}}) {
    // Starts each case from an empty list, so the size checked below counts this click only.
    links.launched.clear();
    MapNode node = stored("a");
    node.link = c.link;
    open(node);
    auto* row = panel->findChild<QToolButton*>("node_properties_link");
    ASSERT_NE(row, nullptr) << c.link.toStdString();
    row->click();
    EXPECT_EQ(links.launched.size(), c.opened ? 1 : 0) << c.link.toStdString();
    EXPECT_TRUE(panel->isVisible()) << "the panel shows no outcome and stays";
  }
}

TEST_F(NodePropertiesPanelTest, AskedForContributionsItShowsThemEvenWhenEmptyAndFollowsTheirRows) {
  // Asking for contributions is enough to get the full form and the section with its placeholder
  // text, even though the node has no content and no rows.
  open(stored("a"), true);
  EXPECT_FALSE(panel->isCompact());
  EXPECT_TRUE(texts().contains("AI CONTRIBUTIONS"));
  EXPECT_TRUE(texts().contains("No AI contributions yet."));

  addContribution("c1");
  // The tile appears some time after the write has returned, so it is polled for. It is then
  // looked up again, after another flush, to get the current widget.
  ASSERT_TRUE(waitUntil([&] { return part<AiContributionTile>("ai_contribution_tile") != nullptr; }));
  auto* tile = part<AiContributionTile>("ai_contribution_tile");
  EXPECT_EQ(tile->badge().text, "NOTE");
  const QString source = tile->findChild<QLabel*>("ai_contribution_source")->text();
  // Only the start is fixed here: the model name, then a middle dot with two spaces on each side.
  EXPECT_TRUE(source.startsWith("test-model  \u00B7  ")) << source.toStdString();
  EXPECT_EQ(tile->findChild<ClampedText*>("ai_contribution_preview")->text(), "A researched note");
  EXPECT_FALSE(texts().contains("No AI contributions yet."));

  // With rows, the section is there without asking, and the panel is not compact.
  open(stored("a"));
  EXPECT_FALSE(panel->isCompact());
  EXPECT_TRUE(texts().contains("AI CONTRIBUTIONS"));
}

// Opens with one row and adds two more while the panel stays open. Times sort newest first, so
// 1'700'000'500 goes above 1'700'000'000. The two rows sharing the later time must follow the
// order of the database query, which the test reads back and compares with the tiles.
TEST_F(NodePropertiesPanelTest, ANewRowAppearsOnTopWhileOpenAndRowsOfOneTimeKeepTheDatabasesOrder) {
  addContribution("m-older", "note", 1'700'000'000);
  open(stored("a"));
  EXPECT_EQ(tileBadges(), QStringList{"NOTE"});

  addContribution("z-newer", "link", 1'700'000'500);
  ASSERT_TRUE(waitUntil([&] { return tileBadges().size() == 2; }));
  EXPECT_EQ(tileBadges(), (QStringList{"LINK", "NOTE"}));

  // Written later, at the same second: the database puts it first.
  addContribution("a-same", "paper", 1'700'000'500);
  ASSERT_TRUE(waitUntil([&] { return tileBadges().size() == 3; }));
  QStringList inDatabase;
  for (const schema::DbAiContribution& row : nodeContributions(db(), "m", "a"))
    inDatabase.append(contributionBadge(row.contributionType).text);
  EXPECT_EQ(inDatabase, (QStringList{"PAPER", "LINK", "NOTE"}));
  EXPECT_EQ(tileBadges(), inDatabase);
}

TEST_F(NodePropertiesPanelTest, TheContributionsAreScrolledIntoViewAfterTheFirstFrame) {
  // The low window together with thirty attributes makes the body overflow. Without that the
  // section would be visible from the start and the test would prove nothing, hence the check on
  // the scroll bar's maximum.
  window.resize(1000, 500);
  MapNode node = stored("a");
  for (int i = 0; i < 30; ++i) node.attributes.append({QStringLiteral("key %1").arg(i), QStringLiteral("value")});
  open(node, true);
  QScrollArea* body = panel->body();
  ASSERT_NE(body, nullptr);
  ASSERT_GT(body->verticalScrollBar()->maximum(), 0) << "the body must be taller than the panel";
  auto* section = body->widget()->findChild<QWidget*>("node_properties_ai_contributions");
  // Maps the section into viewport coordinates and asks for the whole rectangle to lie inside, so
  // a section that is only partly scrolled in does not pass.
  const auto visible = [&] {
    const QRect inView(section->mapTo(body->viewport(), QPoint(0, 0)), section->size());
    return body->viewport()->rect().contains(inView);
  };
  EXPECT_TRUE(waitUntil(visible, std::chrono::seconds(3)));
}

TEST_F(NodePropertiesPanelTest, ATapOutsideClosesItAndTheMaximiseToggleFillsTheWindow) {
  open(stored("a"), true);
  // Looks the button up anew for every click, after dropping deleted widgets, so that a toggle
  // replaced by the previous click is not the one pressed.
  const auto toggle = [this] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    panel->findChild<QToolButton*>("expand_toggle")->click();
  };
  toggle();
  EXPECT_TRUE(panel->isMaximised());
  EXPECT_EQ(panel->size(), window.size());
  toggle();
  EXPECT_FALSE(panel->isMaximised());
  EXPECT_LE(panel->width(), 520);

  // The panel is back to at most 520 of the window's 1000 pixels in width, and this point near the
  // corner lies outside it.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(panel->isVisible());
}

// Counts lines as laid out, wrapped ones included: a single paragraph wrapped over ten lines
// counts as ten. A block without a layout yet has no lines, so events must be processed before
// calling this.
int shownLines(const QTextEdit& view) {
  int lines = 0;
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
    lines += block.layout()->lineCount();
  return lines;
}

TEST_F(NodePropertiesPanelTest, LongNotesAndDetailsAreCutToTenLinesEndingInAnEllipsis) {
  QStringList paragraphs;
  for (int i = 1; i <= 20; ++i) paragraphs.append(QStringLiteral("<p>Line %1</p>").arg(i));
  const QString twentyLines = paragraphs.join(QString());
  // One block of 2520 characters, so the cut has to fall inside a wrapped paragraph instead of
  // between two paragraphs as with the twenty short ones.
  const QString longParagraph = QStringLiteral("<p>%1</p>").arg(QStringLiteral("many words wrap here ").repeated(120));
  const QString threeLines = QStringLiteral("<p>one</p><p>two</p><p>three</p>");
  struct Case {
    QString html;
    int lines;
    bool cut;
  };
  for (const Case& c : {Case{twentyLines, 10, true}, Case{longParagraph, 10, true}, Case{threeLines, 3, false}}) {
    // Maximising changes the width and with it the wrapping, so the limit of ten lines must hold
    // for the new width as well.
    for (const bool maximised : {false, true}) {
      MapNode node = stored("a");
      node.noteHtml = c.html;
      node.detailHtml = c.html;
      open(node);
      if (maximised) panel->setMaximised(true);
      QApplication::processEvents();
      for (const char* name : {"node_properties_note", "node_properties_details"}) {
        auto* view = part<QTextEdit>(name);
        ASSERT_NE(view, nullptr) << name;
        const QString text = view->toPlainText();
        EXPECT_EQ(shownLines(*view), c.lines) << name << " maximised " << maximised;
        EXPECT_EQ(text.endsWith(QChar(0x2026)), c.cut) << text.toStdString();
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << "the whole cut text is shown, not scrolled";
        if (c.html == twentyLines) EXPECT_TRUE(text.startsWith("Line 1\nLine 2")) << text.toStdString();
        if (c.html == twentyLines) EXPECT_FALSE(text.contains("Line 11"));
      }
    }
  }
}

TEST_F(NodePropertiesPanelTest, TheDividerUnderTheTitleAppearsOnceTheBodyIsScrolled) {
  window.resize(1000, 500);
  MapNode node = stored("a");
  for (int i = 0; i < 30; ++i) node.attributes.append({QStringLiteral("key %1").arg(i), QStringLiteral("value")});
  open(node);
  QScrollBar* bar = panel->body()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  auto* divider = part<QFrame>("scroll_edge_divider");
  ASSERT_NE(divider, nullptr);
  // isHidden reads the divider's own hidden flag, so the answer does not depend on whether its
  // parents are on screen.
  EXPECT_TRUE(divider->isHidden()) << "at the top";
  // The scroll bar signals the new value within this call, so the divider can be checked without
  // processing events.
  bar->setValue(40);
  EXPECT_FALSE(divider->isHidden()) << "scrolled";
  bar->setValue(0);
  EXPECT_TRUE(divider->isHidden()) << "back at the top";
}

TEST_F(NodePropertiesPanelTest, ArrivingContributionsKeepTheReadersPlace) {
  window.resize(1000, 500);
  MapNode node = stored("a");
  for (int i = 0; i < 30; ++i) node.attributes.append({QStringLiteral("key %1").arg(i), QStringLiteral("value")});
  open(node);
  // The panel was opened without asking for contributions, so the section first appears when the
  // row arrives. That rebuild must put the offset of 40 back, and the value is polled so that a
  // passing state during the rebuild does not fail the test.
  panel->body()->verticalScrollBar()->setValue(40);
  addContribution("c1");
  ASSERT_TRUE(waitUntil([&] { return part<AiContributionTile>("ai_contribution_tile") != nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return panel->body()->verticalScrollBar()->value() == 40; }));
  EXPECT_FALSE(part<QFrame>("scroll_edge_divider")->isHidden()) << "still scrolled, so the divider stays";
}

// The pixels of `part` as drawn in the panel, and the panel's surface behind them.
struct Drawn {
  QImage image;
  QColor surface;
};
Drawn drawnPart(QWidget& part) {
  // Grabbing renders the widget itself, so parts scrolled out of view are drawn too. The surface
  // colour comes from the palette and is what the drawn pixels are compared against.
  const QImage image = part.grab().toImage();
  return {image, part.window()->palette().color(QPalette::Window)};
}

// Where the text of the note's first link lies in the note view's viewport.
QRect firstLinkArea(QTextEdit& view) {
  // Takes the caret rectangles before the first and after the last character of the link and
  // returns the space between them. In "See the written plan first." the link starts at position 4
  // and is 16 long, so the carets are at 4 and 20. This holds only while the link stays on one
  // line. A note without a link gives an empty rectangle, which the caller must check for.
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isAnchor()) continue;
      QTextCursor cursor(view.document());
      cursor.setPosition(it.fragment().position());
      const QRect start = view.cursorRect(cursor);
      cursor.setPosition(it.fragment().position() + it.fragment().length());
      const QRect end = view.cursorRect(cursor);
      return QRect(QPoint(start.right() + 1, start.top()), QPoint(end.left() - 1, end.bottom()));
    }
  }
  return {};
}

TEST_F(NodePropertiesPanelTest, LinksAndInfoIconsAreDrawnInThePrimaryColourInBothThemes) {
  // The palette belongs to the whole application, so the old one is kept here and set again after
  // the loop for the tests that follow.
  const QPalette before = QApplication::palette();
  for (const QPalette& theme : {lightPalette(), darkPalette()}) {
    QApplication::setPalette(theme);
    const QColor primary = theme.color(QPalette::Highlight);
    const QString name = theme.color(QPalette::Window).lightness() < 128 ? "dark" : "light";

    open(stored("a"));
    ASSERT_TRUE(panel->isCompact());
    auto* bigInfo = part<QLabel>("node_properties_info");
    ASSERT_NE(bigInfo, nullptr);
    const Drawn big = drawnPart(*bigInfo);
    EXPECT_TRUE(drawnIn(big.image, big.image.rect(), primary, big.surface)) << name.toStdString();

    MapNode node = stored("a");
    node.link = QStringLiteral("https://example.com/docs/plan");
    node.noteHtml = QStringLiteral("<p>See <a href=\"https://example.com/spec\">the written plan</a> first.</p>");
    open(node);
    ASSERT_FALSE(panel->isCompact());
    auto* info = part<QLabel>("node_properties_info");
    ASSERT_NE(info, nullptr);
    const Drawn title = drawnPart(*info);
    // The margins around the title's icon are left out by using the contents rectangle.
    EXPECT_TRUE(drawnIn(title.image, info->contentsRect(), primary, title.surface)) << name.toStdString();

    auto* link = part<QToolButton>("node_properties_link");
    ASSERT_NE(link, nullptr);
    const Drawn row = drawnPart(*link);
    EXPECT_TRUE(drawnIn(row.image, row.image.rect(), primary, row.surface)) << name.toStdString();

    auto* note = part<QTextEdit>("node_properties_note");
    ASSERT_NE(note, nullptr);
    const QRect linkArea = firstLinkArea(*note);
    ASSERT_FALSE(linkArea.isEmpty());
    // Grabs the viewport and not the whole view, because cursor rectangles, and so `linkArea`, are
    // in viewport coordinates.
    const Drawn text = drawnPart(*note->viewport());
    EXPECT_TRUE(drawnIn(text.image, linkArea, primary, text.surface)) << name.toStdString();
  }
  QApplication::setPalette(before);
}

} // namespace
} // namespace corvane::test
