/*
 * Checks the rules for pasting a branch and for adding a child node, on plain lists of nodes
 * without a database. One small sheet serves both the table that decides whether a paste is
 * offered and the test that copies a branch under new ids. The helper gives each node its id in
 * capitals as text, so a copy can still be recognised once its id has changed. Time is passed in
 * where stamps are compared, which keeps those checks exact.
 */
#include "editor/actions/new_child_node.h"
#include "editor/actions/paste_offer.h"
#include "editor/actions/pasted_branch.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace corvane {
namespace {

MapNode node(const QString& id, std::optional<QString> parentId, const QString& mapId = QStringLiteral("m"),
             const QString& sheetId = QStringLiteral("s")) {
  MapNode made;
  made.id = id;
  made.mapId = mapId;
  made.sheetId = sheetId;
  made.parentId = std::move(parentId);
  made.text = id.toUpper();
  return made;
}

// r ── a ── a1 ── a11
//   └─ b
const QList<MapNode> kSheet{node("r", std::nullopt), node("a", "r"), node("b", "r"), node("a1", "a"),
                            node("a11", "a1")};

ClipboardContent held(ClipboardMode mode, const QString& rootId, const QString& mapId = QStringLiteral("m"),
                      const QString& sheetId = QStringLiteral("s")) {
  return {mode, mapId, sheetId, rootId, rootId.toUpper()};
}

// An id that is not in kSheet gives a default-made node, so a mistyped target in the table below
// would not stop the test by itself.
MapNode sheetNode(const QString& id) {
  for (const MapNode& node : kSheet)
    if (node.id == id) return node;
  return {};
}

TEST(CanPasteOntoTest, FollowsTheClipboardTheMovePendingFlagAndTheCutBranch) {
  struct Case {
    const char* name;
    std::optional<ClipboardContent> content;
    bool movePending;
    QString target;
    bool offered;
  };
  // A cut needs more checks than a copy because the branch itself moves: a1 may go under b, but
  // not under a, where it already hangs, and a may not go under a11, which is part of it. A
  // pending move blocks both modes.
  const QList<Case> cases{
      {"empty clipboard", std::nullopt, false, "b", false},
      {"a copy anywhere, even inside its own branch", held(ClipboardMode::copy, "a"), false, "a1", true},
      {"a copy onto its own parent", held(ClipboardMode::copy, "a"), false, "r", true},
      {"a copy while a move is pending", held(ClipboardMode::copy, "a"), true, "b", false},
      {"a cut onto a node outside its branch", held(ClipboardMode::cut, "a1"), false, "b", true},
      {"a cut onto its own parent", held(ClipboardMode::cut, "a1"), false, "a", false},
      {"a cut onto itself", held(ClipboardMode::cut, "a"), false, "a", false},
      {"a cut onto a node inside its branch", held(ClipboardMode::cut, "a"), false, "a11", false},
      {"a cut onto an ancestor that is not its parent", held(ClipboardMode::cut, "a11"), false, "r", true},
      {"a cut while a move is pending", held(ClipboardMode::cut, "a1"), true, "b", false},
      {"a cut whose root left the sheet", held(ClipboardMode::cut, "gone"), false, "b", false},
      // Ids of another map or sheet mean nothing here, even when they match one of this sheet.
      {"a cut from another map", held(ClipboardMode::cut, "b", "m2"), false, "r", true},
      {"a cut from another sheet", held(ClipboardMode::cut, "b", "m", "s2"), false, "r", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canPasteOnto(c.content, c.movePending, sheetNode(c.target), kSheet, "r"), c.offered) << c.name;
}

TEST(PastedBranchTest, GivesFreshIdsHangsTheCopyUnderTheTargetAndRewritesOnlyLinksIntoTheBranch) {
  // In this list index 1 is a, 3 is a1 and 4 is a11. The branch copied is a with those two, so b
  // counts as outside.
  QList<MapNode> source = kSheet;
  source[1].link = QStringLiteral("node:a11"); // a -> inside
  source[3].link = QStringLiteral("node:b");   // a1 -> outside
  source[3].summaryOf = {"a", "b"};
  // Contains "node:a" although a is in the branch, which shows that a link is rewritten only when
  // it is a node link as a whole.
  source[4].link = QStringLiteral("https://example.org/node:a");
  source[1].positionX = 10;
  source[1].positionY = 20;
  source[1].positionManual = true;
  source[1].collapsed = true;
  source[1].tags = {"t"};
  source[1].createdAt = QDateTime::fromSecsSinceEpoch(100, Qt::UTC);
  const QDateTime now = QDateTime::fromSecsSinceEpoch(5'000, Qt::UTC);

  const PastedBranch pasted = reidentifyPastedBranch("m2", "t", "a", "s2", source, "r", now);
  ASSERT_EQ(pasted.nodes.size(), 3);
  QStringList texts;
  for (const MapNode& copy : pasted.nodes) {
    texts << copy.text;
    EXPECT_EQ(QUuid::fromString(copy.id).version(), QUuid::Random) << copy.id.toStdString();
    EXPECT_EQ(copy.mapId, "m2");
    EXPECT_EQ(copy.sheetId, "s2");
    EXPECT_FALSE(copy.positionX || copy.positionY || copy.positionManual);
    EXPECT_EQ(copy.modifiedAt, now);
  }
  // The order is checked before the copies are picked by index, since the names a, a1 and a11
  // below rely on it.
  EXPECT_EQ(texts, QStringList({"A", "A1", "A11"}));
  const MapNode& a = pasted.nodes[0];
  const MapNode& a1 = pasted.nodes[1];
  const MapNode& a11 = pasted.nodes[2];
  EXPECT_EQ(pasted.newIdOf, (QHash<QString, QString>{{"a", a.id}, {"a1", a1.id}, {"a11", a11.id}}));
  EXPECT_EQ(a.parentId, "t");
  EXPECT_EQ(a1.parentId, a.id);
  EXPECT_EQ(a11.parentId, a1.id);
  EXPECT_EQ(a.link, "node:" + a11.id);
  EXPECT_EQ(a1.link, "node:b");
  EXPECT_EQ(a11.link, "https://example.org/node:a");
  // A summary list is translated entry by entry: a is inside the branch and gets its new id, while
  // b is outside and keeps the old one.
  EXPECT_EQ(a1.summaryOf, QStringList({a.id, "b"}));
  // Everything else comes along as it was.
  EXPECT_TRUE(a.collapsed);
  EXPECT_EQ(a.tags, QStringList({"t"}));
  EXPECT_EQ(a.createdAt, source[1].createdAt);

  // The same input a second time must give other ids, otherwise pasting twice would produce two
  // nodes with one id.
  const PastedBranch again = reidentifyPastedBranch("m2", "t", "a", "s2", source, "r", now);
  EXPECT_NE(again.nodes[0].id, a.id);
  // A branch root that is no longer in the source gives an empty result.
  EXPECT_TRUE(reidentifyPastedBranch("m2", "t", "gone", "s2", source, "r").nodes.isEmpty());
}

TEST(PastedBranchTest, TakesTheBranchBreadthFirstAndSurvivesAParentCycle) {
  // c's children come in list order (c2 before c1); c and k are each other's parent.
  const QList<MapNode> source{node("c", "k"),    node("c2", "c"), node("x", std::nullopt), node("c1", "c"),
                              node("c21", "c2"), node("k", "c"),  node("e1", "c1")};
  // Level by level: c, then its children c2, c1 and k in list order, then c21 and e1. The child of
  // k is c again, which was already taken, so the walk ends with six nodes. The copy of c hangs
  // under t and no longer under k.
  const QList<MapNode> pasted = reidentifyPastedBranch("m", "t", "c", "s", source, "x").nodes;
  QStringList texts;
  for (const MapNode& copy : pasted) texts << copy.text;
  EXPECT_EQ(texts, QStringList({"C", "C2", "C1", "K", "C21", "E1"}));
  EXPECT_EQ(pasted.first().parentId, "t");
}

TEST(NewChildNodeTest, TakesTheTrimmedTextOrNewNodeAndThePlaceOfItsParent) {
  MapNode parent = node("p", "r", "m", "s");
  // The parent is collapsed so that the check further down proves the child does not inherit that
  // state.
  parent.collapsed = true;
  const QDateTime now = QDateTime::fromSecsSinceEpoch(7'000, Qt::UTC);
  const MapNode child = newChildNode(parent, "  Idea \n", now);
  EXPECT_EQ(child.text, "Idea");
  EXPECT_EQ(child.parentId, "p");
  EXPECT_EQ(child.mapId, "m");
  EXPECT_EQ(child.sheetId, "s");
  EXPECT_EQ(QUuid::fromString(child.id).version(), QUuid::Random);
  EXPECT_FALSE(child.collapsed || child.positionManual || child.hasPosition());
  EXPECT_EQ(child.createdAt, now);
  EXPECT_EQ(child.modifiedAt, now);
  // A null string and one of blanks only are both empty after trimming, and both fall back to the
  // default text.
  for (const QString& blank : {QString(), QStringLiteral("   \t")})
    EXPECT_EQ(newChildNode(parent, blank).text, "New node");
}

} // namespace
} // namespace corvane
