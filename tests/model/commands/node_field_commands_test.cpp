#include "commands_fixture.h"

#include "model/commands/append_ai_note_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/set_node_details_command.h"
#include "model/commands/set_node_icons_command.h"
#include "model/commands/set_node_link_command.h"
#include "model/commands/set_node_note_command.h"
#include "model/commands/set_node_style_command.h"
#include "model/commands/set_node_tags_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/update_node_attributes_command.h"

namespace corvane::test {
namespace {

class NodeFieldCommandsTest : public CommandsFixture {
 protected:
  void giveEmbedding(const QString& id) {
    db().execute("UPDATE nodes SET embedding = x'0102' WHERE id = ?", {id});
  }
  bool embeddingCleared(const QString& id) { return sql::isNull(nodeRow(id)["embedding"]); }
  QString text(const QString& id, const char* column) {
    const sql::SqlValue v = nodeRow(id)[column];
    return sql::isNull(v) ? QStringLiteral("<null>") : std::get<QString>(v);
  }
};

TEST_F(NodeFieldCommandsTest, RenameUndoAndRedoLeaveExactlyTheExpectedRows) {
  giveEmbedding("a");
  const qint64 counterBefore = std::get<qint64>(nodeRow("a")["rev_counter"]);
  history().push(std::make_shared<RenameNodeCommand>(store, stored("a"), QStringLiteral("Renamed")));
  EXPECT_EQ(text("a", "node_text"), "Renamed");
  EXPECT_TRUE(embeddingCleared("a"));
  EXPECT_GT(std::get<qint64>(nodeRow("a")["rev_counter"]), counterBefore);
  EXPECT_EQ(text("b", "node_text"), "Text of b");

  history().undo();
  EXPECT_EQ(text("a", "node_text"), "Text of a");
  history().redo();
  EXPECT_EQ(text("a", "node_text"), "Renamed");
  const QList<MapNode> reloaded = document().nodes;
  EXPECT_TRUE(std::any_of(reloaded.begin(), reloaded.end(), [](const MapNode& n) { return n.text == "Renamed"; }));
}

// Each member writes its own column and only the text-like ones clear the embedding.
TEST_F(NodeFieldCommandsTest, EachMemberWritesItsColumnAndClearsTheEmbeddingOnlyForTextLikeFields) {
  NodeStyle style;
  style.bold = true;
  struct Case {
    const char* label;
    std::function<EditCommandPtr(const MapNode&)> build;
    const char* column;
    QString expected;
    bool clearsEmbedding;
  };
  const QList<Case> cases{
      {"Update note", [&](const MapNode& n) { return std::make_shared<SetNodeNoteCommand>(store, n, std::nullopt); },
       "note_html", "<null>", true},
      {"Update detail",
       [&](const MapNode& n) { return std::make_shared<SetNodeDetailsCommand>(store, n, QStringLiteral("<p>d</p>")); },
       "detail_html", "<p>d</p>", true},
      {"Set link",
       [&](const MapNode& n) { return std::make_shared<SetNodeLinkCommand>(store, n, QStringLiteral("https://x.org")); },
       "link", "https://x.org", false},
      {"Update tags",
       [&](const MapNode& n) { return std::make_shared<SetNodeTagsCommand>(store, n, QStringList{"t1", "t2"}); },
       "tags_json", R"(["t1","t2"])", false},
      {"Update icons", [&](const MapNode& n) { return std::make_shared<SetNodeIconsCommand>(store, n, QStringList{"star"}); },
       "icons_json", R"(["star"])", false},
      {"Restyle node", [&](const MapNode& n) { return std::make_shared<SetNodeStyleCommand>(store, n, style); },
       "style_json", MapNode().copyWith({.style = style}).toRow().styleJson.value().value(), false},
  };
  db().execute("UPDATE nodes SET note_html = '<p>old</p>' WHERE id = 'b'");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    giveEmbedding("b");
    const QString before = text("b", c.column);
    EditCommandPtr command = c.build(stored("b"));
    EXPECT_EQ(command->label(), c.label);
    history().push(command);
    EXPECT_EQ(text("b", c.column), c.expected);
    EXPECT_EQ(embeddingCleared("b"), c.clearsEmbedding);
    history().undo();
    EXPECT_EQ(text("b", c.column), before);
  }
}

TEST_F(NodeFieldCommandsTest, AppendAiNoteAddsOneEscapedParagraphToTheNoteAsTheCommandSawIt) {
  history().push(std::make_shared<AppendAiNoteCommand>(store, stored("a"), QStringLiteral("first")));
  EXPECT_EQ(text("a", "note_html"), "<p>first</p>");
  history().push(std::make_shared<AppendAiNoteCommand>(store, stored("a"), QStringLiteral("x < y")));
  EXPECT_EQ(text("a", "note_html"), "<p>first</p><p>x &lt; y</p>");
}

TEST_F(NodeFieldCommandsTest, ToggleCollapseFollowsTheNodeAsHeld) {
  db().execute("UPDATE nodes SET collapsed = 1 WHERE id = 'a'");
  auto expand = std::make_shared<ToggleCollapseCommand>(store, stored("a"));
  EXPECT_EQ(expand->label(), "Expand node");
  history().push(expand);
  EXPECT_EQ(std::get<qint64>(nodeRow("a")["collapsed"]), 0);
  history().undo();
  EXPECT_EQ(std::get<qint64>(nodeRow("a")["collapsed"]), 1);
  EXPECT_EQ(ToggleCollapseCommand(store, stored("b")).label(), "Collapse node");
}

// Widening "a" (a right child of the root) by dw: "a" moves dw/2 right, its child dw right, its
// sibling at another height stays (the height did not change), the undo puts both back before
// the old title, and a redo moves them again.
TEST_F(NodeFieldCommandsTest, ARenameThatWidensTheBoxReflowsTheNeighboursAndUndoTakesItBack) {
  QList<MapNode> nodes = sheetNodes();
  nodes.detach(); // held here alone, as the editor holds its sheet list
  const MapNode a = stored("a");
  const MapNode renamed = a.copyWith({.text = QStringLiteral("A much longer title")});
  NodeMeasurer measurer;
  const double dw = measurer.measure(renamed, false).width() - measurer.measure(a, false).width();
  ASSERT_GT(dw, 1);

  auto rename = std::make_shared<RenameNodeCommand>(store, a, renamed.text, ResizeContext{nodes, "r", &measurer});
  history().push(rename);
  ASSERT_NE(rename->reflow(), nullptr);
  EXPECT_DOUBLE_EQ(*stored("a").positionX, 200 + dw / 2);
  EXPECT_DOUBLE_EQ(*stored("a1").positionX, 400 + dw);
  EXPECT_EQ(stored("b").positionY, 60);

  // The command let the sheet list go once it had worked the reflow out: a list a step in the
  // history holds makes every later patch of the editor's list copy it.
  EXPECT_TRUE(nodes.isDetached());

  history().undo();
  EXPECT_EQ(rename->reflow(), nullptr);
  EXPECT_EQ(stored("a").positionX, 200);
  EXPECT_EQ(stored("a1").positionX, 400);
  EXPECT_EQ(stored("a").text, "Text of a");

  // A redo moves the neighbours as the first run did.
  history().redo();
  ASSERT_NE(rename->reflow(), nullptr);
  EXPECT_DOUBLE_EQ(*stored("a").positionX, 200 + dw / 2);
  EXPECT_DOUBLE_EQ(*stored("a1").positionX, 400 + dw);
  EXPECT_EQ(stored("a").text, renamed.text);
  history().undo();

  // Without a resize context nothing is measured, even when the box grows.
  auto plain = std::make_shared<RenameNodeCommand>(store, a, renamed.text);
  history().push(plain);
  EXPECT_EQ(plain->reflow(), nullptr);
  EXPECT_EQ(stored("a1").positionX, 400);
}

// The user removes "owner" while the analysis meanwhile rewrites its reserved key in the row: the
// edit keeps the analysis' value, and so does the undo.
TEST_F(NodeFieldCommandsTest, AnAttributeEditAndItsUndoKeepReservedValuesWrittenMeanwhile) {
  db().execute(R"(UPDATE nodes SET attributes_json = '[{"key":"owner","value":"1"},{"key":"cvx.k","value":"K"}]' WHERE id = 'a')");
  const MapNode a = stored("a");
  db().execute(R"(UPDATE nodes SET attributes_json = '[{"key":"owner","value":"1"},{"key":"cvx.k","value":"K2"}]' WHERE id = 'a')");
  auto command = std::make_shared<UpdateNodeAttributesCommand>(store, a, NodeAttributeList{{"cvx.k", "K"}});
  EXPECT_EQ(command->label(), "Update attributes");
  history().push(command);
  EXPECT_EQ(text("a", "attributes_json"), R"([{"key":"cvx.k","value":"K2"}])");
  history().undo();
  EXPECT_EQ(text("a", "attributes_json"), R"([{"key":"owner","value":"1"},{"key":"cvx.k","value":"K2"}])");
}

} // namespace
} // namespace corvane::test
