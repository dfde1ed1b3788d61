/*
 * Builds the lists of entries that a node's menus show, as plain values with no widgets. The three
 * public list functions read one NodeMenuInput and leave it unchanged, so the same input gives an
 * equal list. The context menu and the AI popup share their AI group through aiEntries, which
 * takes the keys as arguments because the two places use different ones. Entries that do not apply
 * are left out, while features that are blocked stay in the list with a disabled reason.
 */
#include "editor/screen/node_menu_entries.h"

#include "model/html_subset_text.h"
#include "view/canvas/analysis_marks.h"

#include <algorithm>

namespace corvane {

namespace {

using Icon = NodeActionIcon;

// A missing gap becomes an empty string, which NodeMenuEntry::enabled() reads as enabled.
QString reasonOf(const std::optional<QString>& gap) { return gap.value_or(QString()); }

// Scans the sheet's nodes for one whose parentId is this node's id and stops at the first match,
// so an empty sheetNodes counts as a leaf.
bool hasChildOnSheet(const NodeMenuInput& input) {
  return std::any_of(input.sheetNodes.begin(), input.sheetNodes.end(),
                     [&](const MapNode& other) { return other.parentId == input.node.id; });
}

Icon markIcon(AnalysisMarkKind kind) {
  switch (kind) {
    case AnalysisMarkKind::stale: return Icon::markStale;
    case AnalysisMarkKind::incomplete: return Icon::markIncomplete;
    case AnalysisMarkKind::truncated: return Icon::markTruncated;
  }
  // Reached by a value outside the three enumerators; without it the function could end without
  // returning an icon.
  return Icon::markIncomplete;
}

// A hidden offer adds nothing and a busy one adds the entry with its notice as the reason. The
// notice must not be empty, since an empty reason would show the busy entry as enabled. Any other
// kind adds an enabled entry.
void appendExtendFromCode(QList<NodeMenuEntry>& entries, const ExtendFromCodeOffer& offer) {
  if (offer.kind == ExtendFromCodeOffer::Kind::hidden) return;
  const QString reason = offer.kind == ExtendFromCodeOffer::Kind::busy ? offer.notice : QString();
  entries.append({QStringLiteral("ai_extend_code"), QStringLiteral("Extend from code"), Icon::code,
                  QStringLiteral("node_extend_from_code"), reason});
}

// The article data setting is checked before the feature gap. With the default gaps and the
// setting off, the entry asks to turn article data on; with the setting on, it says that finding
// papers is not available yet.
NodeMenuEntry findPapersEntry(const NodeMenuInput& input) {
  const QString reason = input.articleDataOn ? reasonOf(input.gaps.findPapers)
                                             : QStringLiteral("Article data is off — turn it on in Settings");
  return {QStringLiteral("find_papers"), QStringLiteral("Find papers"), Icon::book, {}, reason};
}

// The AI group of both places; only the keys of the three AI actions differ between them.
QList<NodeMenuEntry> aiEntries(const NodeMenuInput& input, const QString& extendKey, const QString& noteKey,
                               const QString& chatKey) {
  QList<NodeMenuEntry> entries{{extendKey, QStringLiteral("Extend with AI"), Icon::magicWand, {}, reasonOf(input.gaps.extend)}};
  appendExtendFromCode(entries, input.extendFromCode);
  // Shares the extend gap, so extending and writing a note with AI are enabled or disabled
  // together, while chat has a gap of its own.
  entries.append({noteKey, QStringLiteral("Add note with AI"), Icon::noteWithPlus, {}, reasonOf(input.gaps.extend)});
  entries.append({chatKey, QStringLiteral("Chat about node with AI"), Icon::chat, {}, reasonOf(input.gaps.chat)});
  entries.append(findPapersEntry(input));
  return entries;
}

} // namespace

// An absent note is treated as an empty one, so both give false.
bool hasNote(const MapNode& node) { return !htmlToPlainText(node.noteHtml.value_or(QString())).isEmpty(); }

// For example, "  Plan " gives "Plan", and a text of blanks alone gives "this node".
QString shareBranchTitle(const MapNode& node) {
  const QString title = node.text.trimmed();
  return title.isEmpty() ? QStringLiteral("this node") : title;
}

QList<NodeMenuEntry> nodeContextMenuEntries(const NodeMenuInput& input) {
  const MapNode& node = input.node;
  // Entries are aggregates filled by position: key, label, icon, element key, disabled reason,
  // destructive. Fields left off the end keep their defaults, which makes these entries enabled
  // and not destructive. Reordering the struct's fields would break every list here.
  QList<NodeMenuEntry> entries{
      {QStringLiteral("rename"), QStringLiteral("Rename"), Icon::pencil},
      {QStringLiteral("add_child"), QStringLiteral("Add child"), Icon::circledPlus},
      {QStringLiteral("toggle_collapse"), node.collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"),
       node.collapsed ? Icon::unfoldMore : Icon::unfoldLess},
  };
  if (hasChildOnSheet(input))
    entries.append({QStringLiteral("realign_children"), QStringLiteral("Realign children"), Icon::tree});
  entries.append(NodeMenuEntry::divider());
  if (!input.isRoot) {
    entries.append({QStringLiteral("cut"), QStringLiteral("Cut"), Icon::scissors});
    entries.append({QStringLiteral("copy"), QStringLiteral("Copy"), Icon::copy});
  }
  // Stands outside the root check, so the root can receive a paste although it cannot be cut or
  // copied.
  if (input.canPaste) entries.append({QStringLiteral("paste"), QStringLiteral("Paste"), Icon::clipboard});
  entries.append(NodeMenuEntry::divider());
  entries.append({QStringLiteral("style"), QStringLiteral("Style"), Icon::palette});
  entries.append({QStringLiteral("icons"), QStringLiteral("Edit icons"), Icon::emoji});
  entries.append({QStringLiteral("properties"), QStringLiteral("Properties"), Icon::info});
  // Staleness comes from the input's id set and is passed in beside the node. When a node has
  // several marks there is still one entry, and the first mark in the returned order picks its
  // icon.
  const QList<AnalysisMark> marks = analysisMarksOf(node, input.staleNodeIds.contains(node.id));
  if (!marks.isEmpty()) {
    entries.append({QStringLiteral("analysis_marks"), QStringLiteral("Why is this marked?"),
                    markIcon(marks.first().kind), QStringLiteral("node_analysis_marks")});
  }
  entries.append(NodeMenuEntry::divider());
  entries.append(
      {QStringLiteral("note"), hasNote(node) ? QStringLiteral("Edit note") : QStringLiteral("Add note"), Icon::note});
  entries.append({QStringLiteral("link"), QStringLiteral("Edit link"), Icon::link});
  entries.append({QStringLiteral("tags"), QStringLiteral("Edit tags"), Icon::tag});
  entries.append({QStringLiteral("attributes"), QStringLiteral("Edit attributes"), Icon::sliders});
  entries.append({QStringLiteral("details"), QStringLiteral("Edit details"), Icon::textLines});
  entries.append(NodeMenuEntry::divider());
  entries.append(aiEntries(input, QStringLiteral("ai_extend"), QStringLiteral("ai_note"), QStringLiteral("ai_chat")));
  entries.append(NodeMenuEntry::divider());
  entries.append({QStringLiteral("share_branch"), QStringLiteral("Share this branch"), Icon::lock,
                  QStringLiteral("node_share_subtree"), reasonOf(input.gaps.sharing)});
  entries.append(NodeMenuEntry::divider());
  // The two empty braces stand for the element key and the disabled reason, which must be filled
  // to reach the destructive flag.
  entries.append({QStringLiteral("delete"), QStringLiteral("Delete"), Icon::bin, {}, {}, true});
  return entries;
}

// Extending is "research" here but "ai_extend" in the context menu, so code that handles chosen
// keys has to know both sets.
QList<NodeMenuEntry> nodeAiMenuEntries(const NodeMenuInput& input) {
  return aiEntries(input, QStringLiteral("research"), QStringLiteral("add_note_ai"), QStringLiteral("chat"));
}

// The action keys match those of the context menu, so a choice here means the same action; the
// element keys differ, which lets a test tell the two places apart.
QList<NodeMenuEntry> nodeManualEditsEntries(const NodeMenuInput& input) {
  const bool note = hasNote(input.node);
  return {
      {QStringLiteral("note"), note ? QStringLiteral("Edit note manually") : QStringLiteral("Add note manually"),
       Icon::note, QStringLiteral("manual-edits-note-item")},
      {QStringLiteral("link"), QStringLiteral("Edit link"), Icon::link, QStringLiteral("manual-edits-link-item")},
      {QStringLiteral("tags"), QStringLiteral("Edit tags"), Icon::tag, QStringLiteral("manual-edits-tags-item")},
      {QStringLiteral("attributes"), QStringLiteral("Edit attributes"), Icon::sliders,
       QStringLiteral("manual-edits-attributes-item")},
      {QStringLiteral("details"), QStringLiteral("Edit details"), Icon::textLines,
       QStringLiteral("manual-edits-details-item")},
  };
}

} // namespace corvane
