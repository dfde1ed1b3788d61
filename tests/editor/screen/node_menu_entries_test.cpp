/*
 * Checks the entry and button lists behind a node's context menu, AI menu, manual edits menu and
 * action bar as plain data, without building a widget. The menu and bar tests take a
 * NodeMenuSheet, build a NodeMenuInput for one of its nodes, change the fields under test and pass
 * the input to the list functions. keysOf turns a result into a list of keys so that order and
 * grouping can be compared at once, and entryOf picks out a single entry for its label, icon or
 * disabled reason. Tests share no state, and the last one checks the share title on bare nodes.
 */
#include "editor/screen/node_menu_entries.h"
#include "editor/screen/node_action_bar_buttons.h"
#include "node_menu_fixture.h"
#include "view/canvas/analysis_marks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane {
namespace {

using test::NodeMenuSheet;

// A divider becomes "|", so comparing the lists also pins where each group ends; a missing or
// doubled divider fails like a missing entry.
QStringList keysOf(const QList<NodeMenuEntry>& entries) {
  QStringList keys;
  for (const NodeMenuEntry& entry : entries) keys.append(entry.isDivider() ? QStringLiteral("|") : entry.key);
  return keys;
}

// Returns a copy, or nullopt when no entry has the key, which lets a test tell an entry that is
// left out from one that is shown disabled. Where an entry may be absent, check the result before
// using -> on it.
std::optional<NodeMenuEntry> entryOf(const QList<NodeMenuEntry>& entries, const QString& key) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const NodeMenuEntry& e) { return e.key == key; });
  if (found == entries.end()) return std::nullopt;
  return *found;
}

// Starts from "plan" because it is not the root and has a child on the sheet, which cut, copy and
// realign depend on. The rest switches on what inputFor leaves at its default.
NodeMenuInput everythingOffered(const NodeMenuSheet& sheet) {
  NodeMenuInput input = sheet.inputFor(sheet.plan);
  // Both attributes are needed: marks count only on a node that has the analysis key, and the
  // incomplete attribute gives the entry a mark to explain.
  input.node.attributes = {{analysis_attribute::key, QStringLiteral("src/plan")},
                           {analysis_attribute::incomplete, QStringLiteral("budget")}};
  input.canPaste = true;
  input.extendFromCode = ExtendFromCodeOffer::ready();
  input.articleDataOn = true;
  input.gaps = NodeFeatureGaps::none();
  return input;
}

// The whole list is compared, seven groups with six dividers between them, so a new menu entry has
// to be added here at its exact place.
TEST(NodeContextMenuEntries, OfferEveryEntryInItsGroupWhenEverythingApplies) {
  const NodeMenuSheet sheet;
  const QList<NodeMenuEntry> entries = nodeContextMenuEntries(everythingOffered(sheet));
  EXPECT_EQ(keysOf(entries), QStringList({"rename",
                                          "add_child",
                                          "toggle_collapse",
                                          "realign_children",
                                          "|",
                                          "cut",
                                          "copy",
                                          "paste",
                                          "|",
                                          "style",
                                          "icons",
                                          "properties",
                                          "analysis_marks",
                                          "|",
                                          "note",
                                          "link",
                                          "tags",
                                          "attributes",
                                          "details",
                                          "|",
                                          "ai_extend",
                                          "ai_extend_code",
                                          "ai_note",
                                          "ai_chat",
                                          "find_papers",
                                          "|",
                                          "share_branch",
                                          "|",
                                          "delete"}));
  // The loop visits the dividers too, so a divider must also report itself as enabled.
  for (const NodeMenuEntry& entry : entries) EXPECT_TRUE(entry.enabled()) << entry.key.toStdString();

  // An entry has two names that need not match: "share_branch" is its key in the list,
  // "node_share_subtree" its element key. The widget tests find entries by the element key, so
  // changing one breaks those lookups.
  EXPECT_EQ(entryOf(entries, "analysis_marks")->elementKey, "node_analysis_marks");
  EXPECT_EQ(entryOf(entries, "analysis_marks")->label, "Why is this marked?");
  EXPECT_EQ(entryOf(entries, "analysis_marks")->icon, NodeActionIcon::markIncomplete);
  EXPECT_EQ(entryOf(entries, "ai_extend_code")->elementKey, "node_extend_from_code");
  EXPECT_EQ(entryOf(entries, "share_branch")->elementKey, "node_share_subtree");
  EXPECT_EQ(entryOf(entries, "share_branch")->label, "Share this branch");
  EXPECT_EQ(entryOf(entries, "toggle_collapse")->label, "Collapse");
  const auto remove = entryOf(entries, "delete");
  EXPECT_TRUE(remove->destructive);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const NodeMenuEntry& e) { return e.destructive; }), 1);
}

// The menu and the bar treat the root differently: the menu leaves cut and copy out, while the bar
// keeps both buttons in their places and disables them.
TEST(NodeContextMenuEntries, RootHasNoCutOrCopyAndItsBarDisablesThem) {
  const NodeMenuSheet sheet;
  const NodeMenuInput input = sheet.inputFor(sheet.root);
  const QStringList keys = keysOf(nodeContextMenuEntries(input));
  EXPECT_FALSE(keys.contains("cut"));
  EXPECT_FALSE(keys.contains("copy"));
  EXPECT_TRUE(keys.contains("realign_children"));
  for (const NodeBarButton& button : nodeActionBarButtons(input)) {
    if (button.isDivider()) continue;
    // Paste is off here because inputFor leaves canPaste at its default, not because this is the
    // root; the bar test further down finds it off for "step" as well. Delete is expected to be
    // enabled even on the root.
    const bool expected = button.key != "cut" && button.key != "copy" && button.key != "paste";
    EXPECT_EQ(button.enabled, expected) << button.key.toStdString();
  }
}

TEST(NodeContextMenuEntries, RealignOnlyForANodeWithAChildOnTheSheet) {
  const NodeMenuSheet sheet;
  EXPECT_FALSE(keysOf(nodeContextMenuEntries(sheet.inputFor(sheet.idea))).contains("realign_children"));
  EXPECT_TRUE(keysOf(nodeContextMenuEntries(sheet.inputFor(sheet.plan))).contains("realign_children"));
  // A child on another sheet does not count.
  NodeMenuInput input = sheet.inputFor(sheet.plan);
  // The plan node itself stays unchanged, so the only difference from the passing case above is
  // the list of sheet nodes, and the entry must be decided from that list.
  input.sheetNodes.removeIf([](const MapNode& node) { return node.id == "step"; });
  EXPECT_FALSE(keysOf(nodeContextMenuEntries(input)).contains("realign_children"));
}

// Passes each offer through the context menu and the AI menu, so the two cannot drift apart. A
// hidden offer leaves the entry out, a busy one shows it with the notice as its reason, and a
// ready one shows it with an empty reason.
TEST(NodeContextMenuEntries, ExtendFromCodeFollowsTheOfferInBothPlaces) {
  const NodeMenuSheet sheet;
  const QString notice = "Codebase analysis is using the model. Stop it to extend from code.";
  struct Case {
    ExtendFromCodeOffer offer;
    bool shown;
    QString reason;
  };
  for (const Case& c :
       {Case{ExtendFromCodeOffer::hidden(), false, {}}, Case{ExtendFromCodeOffer::busy(notice), true, notice},
        Case{ExtendFromCodeOffer::ready(), true, {}}}) {
    NodeMenuInput input = sheet.inputFor(sheet.plan);
    input.extendFromCode = c.offer;
    for (const QList<NodeMenuEntry>& entries : {nodeContextMenuEntries(input), nodeAiMenuEntries(input)}) {
      const auto entry = entryOf(entries, "ai_extend_code");
      ASSERT_EQ(entry.has_value(), c.shown);
      // Reached without an entry only in the hidden case, where there is nothing more to read.
      if (!entry) continue;
      EXPECT_EQ(entry->label, "Extend from code");
      EXPECT_EQ(entry->icon, NodeActionIcon::code);
      EXPECT_EQ(entry->disabledReason, c.reason);
    }
  }
}

// Two causes can turn the entry off, and the article data switch wins: the second case sets both
// and expects the text about Settings, not the gap's text. The entry is present in all four cases.
TEST(NodeContextMenuEntries, FindPapersSaysWhyItIsOff) {
  const NodeMenuSheet sheet;
  struct Case {
    bool articleDataOn;
    std::optional<QString> gap;
    QString reason;
  };
  const QString off = QString::fromUtf8("Article data is off — turn it on in Settings");
  for (const Case& c : {Case{false, std::nullopt, off}, Case{false, "Finding papers is not available yet", off},
                        Case{true, "Finding papers is not available yet", "Finding papers is not available yet"},
                        Case{true, std::nullopt, {}}}) {
    NodeMenuInput input = sheet.inputFor(sheet.idea);
    input.articleDataOn = c.articleDataOn;
    // The gap is itself the text shown to the user; nullopt means that nothing is missing.
    input.gaps.findPapers = c.gap;
    for (const QList<NodeMenuEntry>& entries : {nodeContextMenuEntries(input), nodeAiMenuEntries(input)}) {
      const auto entry = entryOf(entries, "find_papers");
      ASSERT_TRUE(entry);
      EXPECT_EQ(entry->label, "Find papers");
      EXPECT_EQ(entry->disabledReason, c.reason);
    }
  }
}

// Two gaps are set but three entries carry the reason, so the research note has to follow one of
// these two gaps instead of having its own here.
TEST(NodeContextMenuEntries, WithoutAiExtendingTheResearchNoteAndTheChatSayWhy) {
  const NodeMenuSheet sheet;
  NodeMenuInput input = sheet.inputFor(sheet.idea);
  input.gaps.extend = NodeFeatureGaps::aiNotAvailable();
  input.gaps.chat = NodeFeatureGaps::aiNotAvailable();
  const QList<NodeMenuEntry> entries = nodeContextMenuEntries(input);
  for (const char* key : {"ai_extend", "ai_note", "ai_chat"})
    EXPECT_EQ(entryOf(entries, key)->disabledReason, "AI is not available yet") << key;
  // The AI menu calls this entry "chat" where the context menu has "ai_chat"; both must read the
  // same gap.
  EXPECT_EQ(entryOf(nodeAiMenuEntries(input), "chat")->disabledReason, "AI is not available yet");
}

// Pins the defaults of NodeMenuInput, since the test sets nothing itself: the AI entries are on,
// and sharing is off with a reason.
TEST(NodeContextMenuEntries, FeaturesNotBuiltYetAreShownDisabledWithTheirReason) {
  const NodeMenuSheet sheet;
  const QList<NodeMenuEntry> entries = nodeContextMenuEntries(sheet.inputFor(sheet.idea));
  for (const char* key : {"ai_extend", "ai_note", "ai_chat"}) EXPECT_TRUE(entryOf(entries, key)->enabled()) << key;
  EXPECT_EQ(entryOf(entries, "share_branch")->disabledReason, "Sharing is not available yet");
  for (const char* key : {"rename", "style", "note", "delete"}) EXPECT_TRUE(entryOf(entries, key)->enabled()) << key;
  const QList<NodeMenuEntry> ai = nodeAiMenuEntries(sheet.inputFor(sheet.idea));
  // "ai_extend_code" is not in the list because inputFor makes no offer, and without one the entry
  // is left out, not disabled.
  EXPECT_EQ(keysOf(ai), QStringList({"research", "add_note_ai", "chat", "find_papers"}));
  EXPECT_EQ(entryOf(ai, "research")->label, "Extend with AI");
  EXPECT_TRUE(entryOf(ai, "research")->enabled());
  EXPECT_TRUE(entryOf(ai, "chat")->enabled());
}

// What counts is the text a reader would see, not whether noteHtml is set: blanks, or markup
// around nothing but a space, still give "Add note".
TEST(NodeContextMenuEntries, NoteIsEditedOnlyWhenItSaysSomething) {
  const NodeMenuSheet sheet;
  struct Case {
    std::optional<QString> noteHtml;
    QString menuLabel;
    QString manualLabel;
  };
  for (const Case& c :
       {Case{std::nullopt, "Add note", "Add note manually"}, Case{"   \n", "Add note", "Add note manually"},
        Case{"<p> </p><br>", "Add note", "Add note manually"},
        Case{"<p>Ask Ana</p>", "Edit note", "Edit note manually"}}) {
    NodeMenuInput input = sheet.inputFor(sheet.idea);
    input.node.noteHtml = c.noteHtml;
    EXPECT_EQ(entryOf(nodeContextMenuEntries(input), "note")->label, c.menuLabel);
    const QList<NodeMenuEntry> manual = nodeManualEditsEntries(input);
    // The note has to stay the first of the manual edits. Its element key is the same under both
    // labels, so lookups do not depend on the wording.
    EXPECT_EQ(manual.first().label, c.manualLabel);
    EXPECT_EQ(manual.first().elementKey, "manual-edits-note-item");
  }
}

// The stale mark comes from staleNodeIds, not from the attribute: with stale set to "true" the
// icon is still the truncated one. Once "idea" is in staleNodeIds both marks apply, and stale
// comes first.
TEST(NodeContextMenuEntries, AnalysisMarksEntryFollowsTheFirstMark) {
  const NodeMenuSheet sheet;
  NodeMenuInput input = sheet.inputFor(sheet.idea);
  input.node.attributes = {
      {analysis_attribute::key, "src/idea"}, {analysis_attribute::stale, "true"}, {analysis_attribute::truncated, "3"}};
  EXPECT_EQ(entryOf(nodeContextMenuEntries(input), "analysis_marks")->icon, NodeActionIcon::markTruncated);
  input.staleNodeIds = {"idea"};
  EXPECT_EQ(entryOf(nodeContextMenuEntries(input), "analysis_marks")->icon, NodeActionIcon::markStale);

  // Marks count only on nodes the analysis wrote.
  input.node.attributes = {{analysis_attribute::truncated, "3"}};
  EXPECT_FALSE(entryOf(nodeContextMenuEntries(input), "analysis_marks"));
}

// Thirteen buttons and one divider make fourteen items in the list. The node starts collapsed,
// which gives "Expand" in place of "Collapse".
TEST(NodeActionBarButtons, ThirteenButtonsInOrderWithTheirTooltips) {
  const NodeMenuSheet sheet;
  NodeMenuInput input = sheet.inputFor(sheet.step);
  input.node.collapsed = true;
  QStringList tooltips;
  for (const NodeBarButton& button : nodeActionBarButtons(input))
    tooltips.append(button.isDivider() ? QStringLiteral("|") : button.tooltip);
  EXPECT_EQ(tooltips, QStringList({"Rename", "Add child", "Expand", "Style", "Cut", "Copy", "Paste", "Delete", "|",
                                   "AI actions", "Manual edits", "Edit icons", "Properties", "Deselect"}));

  // Builds the buttons anew on each call from the captured input, so a change to the input shows
  // in the next lookup. The key must be one the bar has, since the search result is dereferenced
  // at once.
  const auto find = [&](const QString& key) {
    const QList<NodeBarButton> buttons = nodeActionBarButtons(input);
    return *std::find_if(buttons.begin(), buttons.end(), [&](const NodeBarButton& b) { return b.key == key; });
  };
  EXPECT_FALSE(find("paste").enabled);
  input.canPaste = true;
  EXPECT_TRUE(find("paste").enabled);
  EXPECT_TRUE(find("delete").destructive);
  EXPECT_EQ(find(node_bar_key::manualEdits).elementKey, "node-action-manual-edits-menu");
  input.node.collapsed = false;
  EXPECT_EQ(find("toggle_collapse").tooltip, "Collapse");
}

// The text is trimmed before it is judged empty: "  Plan B " gives "Plan B", while " \n " trims to
// nothing and falls back just as a null text does.
TEST(NodeMenuTexts, ShareBranchTitleFallsBackToThisNode) {
  for (const auto& [text, title] :
       {std::pair{QString("  Plan B "), QString("Plan B")}, std::pair{QString(" \n "), QString("this node")},
        std::pair{QString(), QString("this node")}}) {
    MapNode node;
    node.text = text;
    EXPECT_EQ(shareBranchTitle(node), title);
  }
}

} // namespace
} // namespace corvane
