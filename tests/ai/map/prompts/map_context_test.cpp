/*
 * Checks the text pieces that describe a map to the model: cleaned notes, node summaries, the
 * context of a selected node, and the full and compact outlines. Small maps are built by hand, and
 * the limits are tested on both sides where text or lists are cut. Looping parent links and a very
 * deep chain show that each walk ends.
 */
#include "prompt_fixture.h"

#include "ai/map/prompts/extend_prompts.h"
#include "ai/map/prompts/map_outline.h"
#include "ai/map/prompts/node_context.h"
#include "ai/map/prompts/prompt_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::promptNode;
using test::promptSheet;

// summarizeNode() appends to the buffer it is given and puts the prefix before each line, so
// starting from an empty buffer yields just this node's lines.
QString summary(const MapNode& node) {
  QString buffer;
  summarizeNode(buffer, node, QStringLiteral("> "));
  return buffer;
}

// A root with `count` children "c0".."c<count-1>".
QList<MapNode> family(int count) {
  // The root takes index 0, so child "c<i>" sits at index i + 1; tests that pick nodes[1] get
  // "c0".
  QList<MapNode> nodes{promptNode(QStringLiteral("root"), std::nullopt, QStringLiteral("Root"))};
  for (int i = 0; i < count; ++i) nodes.append(promptNode(QStringLiteral("c%1").arg(i), QStringLiteral("root"), QStringLiteral("c%1").arg(i)));
  return nodes;
}

MapDocument oneSheetMap(QList<MapNode> nodes) {
  MapDocument map;
  map.title = QStringLiteral("M");
  // The root id has to be read before the list is moved away on the next line. The list must not
  // be empty.
  map.sheets = {promptSheet(QStringLiteral("sheet-1"), QStringLiteral("Main"), nodes.first().id)};
  map.nodes = std::move(nodes);
  return map;
}

TEST(PromptText, IdsAndNoteTexts) {
  EXPECT_EQ(shortNodeId(QStringLiteral("abcde")), QStringLiteral("abcde"));
  // A 36-character id is cut to its first 8 characters, while the short one above stays whole.
  EXPECT_EQ(shortNodeId(QStringLiteral("0123456789abcdef0123456789abcdef0123")), QStringLiteral("01234567"));

  // Break tags and closing block tags become spaces, whatever their case. In the third row
  // "&amp;lt;b" is decoded twice, to "&lt;b" and then "<b", and the resulting "<b>" and "<i>" must
  // survive, so tags have to be stripped before entities are decoded.
  const struct {
    const char* html;
    const char* text;
  } notes[] = {
      {"<p>Alpha</p><p>Beta&amp;Co</p>", "Alpha Beta&Co"},
      {"one<BR/>two<br >three</DIV>four", "one two three four"},
      {"&amp;lt;b&amp;gt; &lt;i&gt;", "<b> <i>"},
      {"a&nbsp;&nbsp;b &quot;c&quot;\n\t d", "a b \"c\" d"},
  };
  for (const auto& [html, text] : notes) EXPECT_EQ(htmlToPromptText(QString::fromUtf8(html)), QString::fromUtf8(text)) << html;

  const QString long300 = QString(300, u'x');
  // The ellipsis comes on top of the limit: 300 characters become 220 plus 1. A text of exactly
  // 220 is left alone.
  EXPECT_EQ(clipSummary(long300), QString(220, u'x') + QChar(0x2026));
  EXPECT_EQ(clipSummary(QString(220, u'y')), QString(220, u'y'));
  EXPECT_EQ(clipSummary(QStringLiteral("  a \n b  ")), QStringLiteral("a b"));
}

TEST(NodeSummary, WritesOnlyTheLinesTheNodeHas) {
  MapNode node = promptNode(QStringLiteral("0123456789"), std::nullopt, QStringLiteral("N"));
  EXPECT_EQ(summary(node), QStringLiteral("> Node ID: [01234567]\n"));

  // A key is reserved by its "cvx." prefix even with a leading space or in capitals, as "
  // CVX.Role" shows, so only "owner" is written.
  node.attributes = {{QStringLiteral("cvx.analysisKey"), QStringLiteral("a")},
                     {QStringLiteral(" CVX.Role"), QStringLiteral("b")},
                     {QStringLiteral("owner"), QStringLiteral("value")}};
  node.link = QStringLiteral(" \t ");
  node.noteHtml = QStringLiteral("<p></p>");
  node.detailHtml = QStringLiteral("   ");
  EXPECT_EQ(summary(node), QStringLiteral("> Node ID: [01234567]\n> Note: \n> Attributes: owner=value\n"))
      << "reserved keys, a blank link and blank details write nothing; a note of empty tags its empty line";

  node.attributes = {{QStringLiteral("cvx.a"), QStringLiteral("1")}};
  EXPECT_FALSE(summary(node).contains(QStringLiteral("Attributes"))) << "reserved attributes only: no line";

  node.attributes = {};
  // Each pair takes at least 15 characters, such as "key0=" and ten letters, so 30 pairs run far
  // past the clipping limit of 220.
  for (int i = 0; i < 30; ++i) node.attributes.append({QStringLiteral("key%1").arg(i), QString(10, u'v')});
  // Index 2 is the attributes line because the ID line and the empty note line come first; the
  // note set above is still there.
  const QString attributesLine = summary(node).split(u'\n').at(2);
  // The 221 is the clipped 220 characters plus the ellipsis; the label before them is not counted
  // in the limit.
  EXPECT_EQ(attributesLine.size(), QStringLiteral("> Attributes: ").size() + 221) << "the pairs are clipped as one text";
}

TEST(NodeContext, RootHasOneSelectedLineAndNoSiblings) {
  const QList<MapNode> nodes = family(0);
  EXPECT_EQ(buildNodeContext(nodes, nodes[0], QStringLiteral("H")),
            QStringLiteral("H\n- Selected: \"Root\"\n  Node ID: [root]\nPath from root: Root\n\nImmediate children:\n- none"));
}

TEST(NodeContext, SiblingsStopAtTen) {
  // The selected node is "c0", which is not its own sibling. So 11 children leave 10 siblings, all
  // shown without a mark, 13 leave 12, cut after ten with an ellipsis, and 1 leaves none and no
  // line.
  const struct {
    int children;
    const char* siblingsLine;
  } cases[] = {
      {11, "  Siblings: \"c1\", \"c2\", \"c3\", \"c4\", \"c5\", \"c6\", \"c7\", \"c8\", \"c9\", \"c10\"\n"},
      {13, "  Siblings: \"c1\", \"c2\", \"c3\", \"c4\", \"c5\", \"c6\", \"c7\", \"c8\", \"c9\", \"c10\", \u2026\n"},
      {1, nullptr},
  };
  for (const auto& [children, siblingsLine] : cases) {
    const QList<MapNode> nodes = family(children);
    const QString context = buildNodeContext(nodes, nodes[1]);
    if (siblingsLine) {
      EXPECT_TRUE(context.contains(QString::fromUtf8(siblingsLine))) << children << "\n" << context.toStdString();
    } else {
      EXPECT_FALSE(context.contains(QStringLiteral("Siblings"))) << children;
    }
  }
}

TEST(NodeContext, ALoopingParentChainEndsWithoutRepeatingANode) {
  const QList<MapNode> nodes{promptNode(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")),
                             promptNode(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("b"))};
  // The walk climbs from A to B, finds A again and stops; the result is then in root-first order,
  // so B leads.
  const QList<MapNode> path = pathFromRoot(nodes[0], indexNodesById(nodes));
  ASSERT_EQ(path.size(), 2);
  EXPECT_EQ(path[0].id, QStringLiteral("B"));
  EXPECT_EQ(path[1].id, QStringLiteral("A"));
  EXPECT_TRUE(buildNodeContext(nodes, nodes[0]).contains(QStringLiteral("Path from root: b > a\n")));
}

TEST(Outlines, SeveralSheetsGetHeadingsInSheetOrder) {
  MapDocument map;
  map.title = QStringLiteral("Two");
  // Sheet "s2" comes first here although the node list starts with "r1", so the headings can only
  // follow the order of the sheets.
  map.sheets = {promptSheet(QStringLiteral("s2"), QStringLiteral("Second"), QStringLiteral("r2")),
                promptSheet(QStringLiteral("s1"), QStringLiteral("First"), QStringLiteral("r1"))};
  map.nodes = {promptNode(QStringLiteral("r1"), std::nullopt, QStringLiteral("One"), QStringLiteral("s1")),
               promptNode(QStringLiteral("r2"), std::nullopt, QStringLiteral("Two"), QStringLiteral("s2")),
               promptNode(QStringLiteral("k2"), QStringLiteral("r2"), QStringLiteral("Kid"), QStringLiteral("s2"))};
  EXPECT_EQ(buildCompactOutline(map), QStringLiteral("### Second\n- [r2] Two\n - [k2] Kid\n### First\n- [r1] One\n"));
  EXPECT_EQ(buildMapOutline(map), QStringLiteral("## Map context: \"Two\"\nSheets: Second, First\n\n### Second\n- Root: \"Two\"\n"
                                                 "  Node ID: [r2]\n  - Branch: \"Kid\"\n    Node ID: [k2]\n\n### First\n"
                                                 "- Root: \"One\"\n  Node ID: [r1]"));
}

TEST(Outlines, CompactOutlineIsCutAfterFortyLines) {
  // The root and 39 children make exactly 40 lines, the largest outline that is passed on whole.
  const MapDocument forty = oneSheetMap(family(39));
  EXPECT_EQ(capCompactOutline(forty), buildCompactOutline(forty));

  const MapDocument fortyFive = oneSheetMap(family(44));
  const QStringList lines = buildCompactOutline(fortyFive).split(u'\n');
  // Of 45 lines the first 40 stay and 5 are reported. The empty piece that split() yields after
  // the last line break must not be counted as a node.
  EXPECT_EQ(capCompactOutline(fortyFive),
            lines.mid(0, 40).join(u'\n') + QStringLiteral("\n\u2026 (5 more nodes omitted for brevity)"));
}

TEST(Outlines, ACycleThroughTheRootIsWrittenOnce) {
  QList<MapNode> nodes = family(1);
  // Root and "c0" are now each other's parent. The outline starts at the sheet's root and must not
  // enter it again as a child of "c0".
  nodes[0].parentId = QStringLiteral("c0");
  const MapDocument map = oneSheetMap(nodes);
  EXPECT_EQ(buildCompactOutline(map), QStringLiteral("- [root] Root\n - [c0] c0\n"));
}

// A chain as deep as a legal map may be: every builder must finish without recursing, and the
// indentation must stop growing, or the text would run to billions of characters.
TEST(Outlines, ADeepChainGoesThroughEveryBuilder) {
  constexpr int depth = 25'000;
  QList<MapNode> nodes;
  nodes.reserve(depth);
  nodes.append(promptNode(QStringLiteral("n0"), std::nullopt, QStringLiteral("t0")));
  for (int i = 1; i < depth; ++i) nodes.append(promptNode(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i - 1), QStringLiteral("t%1").arg(i)));
  const MapDocument map = oneSheetMap(nodes);

  // Counts the leading spaces of each line and returns the largest number, which shows where the
  // indentation stops growing.
  const auto widestIndent = [](const QString& text) {
    qsizetype widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
      qsizetype spaces = 0;
      while (spaces < line.size() && line[spaces] == u' ') ++spaces;
      widest = std::max(widest, spaces);
    }
    return widest;
  };
  const QString compact = buildCompactOutline(map);
  EXPECT_EQ(compact.count(u'\n'), depth);
  // The compact outline indents by one space a level and stops at 100, though the chain goes down
  // to level 24,999.
  EXPECT_EQ(widestIndent(compact), 100);
  EXPECT_TRUE(compact.contains(QStringLiteral("\n") + QString(99, u' ') + QStringLiteral("- [n99] t99\n")))
      << "shallower levels keep their exact indentation";
  const QString outline = buildMapOutline(map);
  // The full outline indents by two spaces a level, also capped at 100 levels, and sets the ID
  // line two further in: 2 * 100 + 2 = 202.
  EXPECT_EQ(widestIndent(outline), 202);
  EXPECT_TRUE(outline.endsWith(QStringLiteral("- \"t24999\"\n") + QString(202, u' ') + QStringLiteral("Node ID: [n24999]")));
  // 25,000 nodes less the 40 lines kept leaves 24,960.
  EXPECT_TRUE(capCompactOutline(map).endsWith(QStringLiteral("(24960 more nodes omitted for brevity)")));

  // The reference stays good because the map is const, so its node list cannot be moved or changed
  // during the test.
  const MapNode& deepest = map.nodes.last();
  const QString context = buildNodeContext(map.nodes, deepest);
  EXPECT_TRUE(context.startsWith(QStringLiteral("## Connected context (root -> selected node)\n- Root: \"t0\"\n")));
  EXPECT_TRUE(context.endsWith(QStringLiteral("> t24999\n\nImmediate children:\n- none")));
  const NodeExtendPromptInput input{map, deepest, map.nodes, std::nullopt};
  EXPECT_TRUE(buildNodeExtendPrompt(input).contains(QStringLiteral("Selected: \"t24999\"")));
  // The selected node is the last of the chain, far beyond the first forty lines of a compact
  // outline, yet the expert prompt must still show it.
  EXPECT_TRUE(buildExpertNodeExtendPrompt(input).contains(QStringLiteral("- [n24999] t24999\n")));
  // Finding the last node's id proves that both map prompts reach the end of the chain and do not
  // stop at the capped outline.
  EXPECT_TRUE(buildMapExtendPrompt({map, std::nullopt}).contains(QStringLiteral("Node ID: [n24999]")));
  EXPECT_TRUE(buildExpertMapExtendPrompt({map, std::nullopt}).contains(QStringLiteral("Node ID: [n24999]")));
}

} // namespace
} // namespace corvane
