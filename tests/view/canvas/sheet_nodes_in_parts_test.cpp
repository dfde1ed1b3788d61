/*
 * Holds sheetNodesInParts to the plain lookup MapDocument::nodesOnSheet: for the same document
 * both must give equal nodes in the same order. The cases spread the nodes over two sheets in
 * different ways, and a last test checks that a map with all its nodes on one sheet is answered
 * without copying the list.
 */
#include "canvas_fixture.h"
#include "view/ui/canvas/sheet_nodes_in_parts.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A map whose nodes lie on sheet "a" or "b" as `sheetOf` says by index, each with its own id,
// text and a fold, so that an entry copied to the wrong place or left default shows.
MapDocument mapOf(int count, const std::function<QString(int)>& sheetOf) {
  MapDocument document;
  for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
    MapSheet sheet;
    sheet.id = id;
    document.sheets.append(sheet);
  }
  for (int i = 0; i < count; ++i) {
    MapNode node = test::fixtureNode(QStringLiteral("n%1").arg(i), std::nullopt, QStringLiteral("text %1").arg(i));
    node.sheetId = sheetOf(i);
    node.collapsed = i % 3 == 0;
    document.nodes.append(node);
  }
  return document;
}

TEST(SheetNodesInParts, GivesTheSheetsNodesInOrderAsTheDocumentDoes) {
  struct Case {
    const char* name;
    int count;
    std::function<QString(int)> sheetOf;
  };
  // The lambdas below hold a and b by reference, so both must outlive the cases.
  const auto a = QStringLiteral("a");
  const auto b = QStringLiteral("b");
  // In the uneven case, i / 997 makes blocks that go a, b, a and repeat: nodes 997 to 1993 are on
  // b, 1994 to 3987 on a.
  const std::vector<Case> cases{
      {"few nodes, one part", 100, [&](int i) { return i % 2 ? a : b; }},
      {"alternate sheets", 50'003, [&](int i) { return i % 2 ? a : b; }},
      {"the sheet's nodes only in the last part", 40'000, [&](int i) { return i >= 39'990 ? a : b; }},
      {"the sheet's nodes only in the first part", 40'000, [&](int i) { return i < 7 ? a : b; }},
      {"uneven runs", 33'333, [&](int i) { return (i / 997) % 3 == 1 ? b : a; }},
      {"none on the sheet", 20'000, [&](int) { return b; }},
  };
  for (const Case& c : cases) {
    const MapDocument document = mapOf(c.count, c.sheetOf);
    const QList<MapNode> expected = document.nodesOnSheet(a);
    const QList<MapNode> gathered = sheetNodesInParts(document, a);
    // Must stop on a size mismatch, since the loop indexes both lists up to expected.size().
    ASSERT_EQ(gathered.size(), expected.size()) << c.name;
    for (qsizetype i = 0; i < expected.size(); ++i) ASSERT_EQ(gathered[i], expected[i]) << c.name << " at " << i;
  }
}

TEST(SheetNodesInParts, AMapOfOneSheetSharesItsList) {
  const MapDocument document = mapOf(30'000, [](int) { return QStringLiteral("a"); });
  // Comparing contents would not reveal a copy; isSharedWith is true only while both lists use the
  // same storage.
  EXPECT_TRUE(sheetNodesInParts(document, QStringLiteral("a")).isSharedWith(document.nodes));
}

} // namespace
} // namespace corvane
