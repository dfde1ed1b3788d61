/*
 * Runs the editors that change a node's fields and records each confirmed change in the undo
 * history of the node's map. The text fields share editThroughText and differ in the text they
 * start with and the command they build; icons and style take the same steps with their own value
 * types. The node passed in fills the editor, but after the wait the page is checked and the node
 * looked up again, so the command is built on current data. The properties panel and the analysis
 * marks start from the page's present copy of the node and fall back to the one passed in.
 */
#include "editor/actions/ui/node_field_actions.h"

#include "editor/actions/node_field_text.h"
#include "editor/editors/node_style_choices.h"
#include "editor/editors/ui/node_edit_dialogs.h"
#include "editor/editors/ui/node_icons_editor.h"
#include "editor/editors/ui/node_properties_panel.h"
#include "editor/editors/ui/node_style_editor.h"
#include "model/commands/set_node_details_command.h"
#include "model/commands/set_node_icons_command.h"
#include "model/commands/set_node_link_command.h"
#include "model/commands/set_node_note_command.h"
#include "model/commands/set_node_style_command.h"
#include "model/commands/set_node_tags_command.h"
#include "model/commands/undo_histories.h"
#include "model/commands/update_node_attributes_command.h"
#include "model/html_subset_text.h"
#include "model/reserved_attributes.h"
#include "storage/store/app_database.h"

namespace corvane {

namespace {

// The node as the page holds it now, when the page is still shown after the editor closed.
std::optional<MapNode> nodeAfterEditor(const QPointer<QWidget>& guard, NodeActionPage& page, const QString& nodeId) {
  // This test has to come before page.document(): the page lives only as long as its widget, so
  // after a wait the reference may no longer point to anything.
  if (!pageShown(guard)) return std::nullopt;
  return freshNode(page.document(), nodeId);
}

NodeEditContext editContext(NodeActionPage& page) {
  return page.editContext();
}

void push(NodeActionPage& page, const MapNode& fresh, EditCommandPtr command) {
  // The history is chosen by the node's own mapId, not by the id of the document the page shows.
  page.histories().history(fresh.mapId).push(std::move(command));
}

// A single-field command of the family, built from the fresh node with the page's context.
template <class Command, class Value>
EditCommandPtr fieldCommand(NodeActionPage& page, const MapNode& fresh, const Value& value) {
  // Fits commands whose constructor takes the database, the node, the new value and the edit
  // context, in that order. The attributes command is made without a context, so it does not go
  // through here.
  return std::make_shared<Command>(page.histories().database(), fresh, value, editContext(page));
}

// An empty editor text clears the field.
std::optional<QString> textOrNone(const QString& text) {
  // Only a text with no characters counts as empty: two spaces are kept as a value unless the
  // caller trims them first.
  if (text.isEmpty()) return std::nullopt;
  return text;
}

using TextEditor = QCoro::Task<std::optional<QString>> (*)(QWidget*, QString);
using CommandFromText = std::function<EditCommandPtr(const QString& confirmed, const MapNode& fresh)>;

// The road every text editor's action takes: the editor with `text`, then, once confirmed on a
// page still shown, one command built from the confirmed text and the fresh node.
QCoro::Task<> editThroughText(NodeActionPage& page, QString nodeId, QString text, TextEditor editor,
                              CommandFromText build) {
  // nodeId, text and build are taken by value, so they live in the coroutine's own frame during
  // the wait. page is only a reference, so after the wait it must not be used until the guard has
  // been tested.
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const std::optional<QString> confirmed = co_await editor(over, text);
  // No value means the editor was cancelled. An empty string is a confirmed answer and goes on,
  // which is how a field gets cleared.
  if (!confirmed) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, nodeId);
  if (!fresh) co_return;
  // build uses the page through a captured reference. That holds because nodeAfterEditor has just
  // checked the page and there is no wait in between.
  push(page, *fresh, build(*confirmed, *fresh));
}

} // namespace

QCoro::Task<> editNodeIconsAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QStringList icons = node.icons;
  const std::optional<QStringList> chosen = co_await editNodeIcons(over, icons);
  // Only a missing value stops the action; an empty list is a confirmed choice and is pushed like
  // any other.
  if (!chosen) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  push(page, *fresh, fieldCommand<SetNodeIconsCommand>(page, *fresh, *chosen));
}

// Not a coroutine itself: it returns the task of editThroughText, and node is gone once it
// returns. Whatever is needed after the wait must therefore be copied into the arguments or the
// lambda; a reference to node would dangle. The other actions built on editThroughText follow the
// same rule.
QCoro::Task<> editNodeDetailsAction(NodeActionPage& page, MapNode node) {
  return editThroughText(page, node.id, node.detailHtml.value_or(QString()), &editNodeDetails,
                         [&page](const QString& confirmed, const MapNode& fresh) {
                           return fieldCommand<SetNodeDetailsCommand>(page, fresh, textOrNone(confirmed));
                         });
}

QCoro::Task<> editNodeNoteAction(NodeActionPage& page, MapNode node) {
  return editThroughText(page, node.id, node.noteHtml.value_or(QString()), &editNodeNote,
                         [&page](const QString& confirmed, const MapNode& fresh) {
                           return fieldCommand<SetNodeNoteCommand>(page, fresh, textOrNone(confirmed));
                         });
}

QCoro::Task<> editNodeLinkAction(NodeActionPage& page, MapNode node) {
  return editThroughText(page, node.id, node.link.value_or(QString()), &editNodeLink,
                         [&page](const QString& confirmed, const MapNode& fresh) {
                           // Trimming comes before the empty test, so a text of three spaces
                           // becomes empty and then no link at all.
                           return fieldCommand<SetNodeLinkCommand>(page, fresh, textOrNone(confirmed.trimmed()));
                         });
}

QCoro::Task<> editNodeTagsAction(NodeActionPage& page, MapNode node) {
  return editThroughText(page, node.id, tagsEditorText(node.tags), &editNodeTags,
                         [&page, oldTags = node.tags](const QString& confirmed, const MapNode& fresh) {
                           // parseTagsText gets the tags the editor was filled from, not those of
                           // the fresh node. They are captured by value because node does not
                           // outlive the call.
                           return fieldCommand<SetNodeTagsCommand>(page, fresh, parseTagsText(confirmed, oldTags));
                         });
}

QCoro::Task<> editNodeAttributesAction(NodeActionPage& page, MapNode node) {
  // The editor lists only the visible attributes, so the confirmed text says nothing of the
  // reserved ones. editedAttributes therefore also gets the full list from when the editor opened
  // and the list the node has now, from which the reserved ones are carried over.
  return editThroughText(page, node.id, attributesEditorText(visibleAttributes(node)), &editNodeAttributes,
                         [&page, menuTime = node.attributes](const QString& confirmed, const MapNode& fresh) {
                           return std::make_shared<UpdateNodeAttributesCommand>(
                               page.histories().database(), fresh,
                               editedAttributes(confirmed, menuTime, fresh.attributes));
                         });
}

QCoro::Task<> editNodeStyleAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  // The width of the whole window decides, not that of the page, and it is read once before the
  // editor opens.
  const bool asDialog = styleEditorAsDialog(double(over->window()->width()));
  const NodeStyle style = node.style;
  const std::optional<NodeStyle> applied = co_await editNodeStyle(over, style, asDialog);
  if (!applied) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  push(page, *fresh, fieldCommand<SetNodeStyleCommand>(page, *fresh, *applied));
}

QCoro::Task<> showNodePropertiesAction(NodeActionPage& page, MapNode node, UrlLauncher& links, bool showAiContributions,
                                       std::function<void(MapNode)> research,
                                       std::function<QWidget*(const MapNode&, QWidget*)> evidenceSection) {
  QWidget* over = page.pageWidget();
  // The panel shows the node as it is now; the passed copy serves only when the page's document no
  // longer has it.
  const MapNode shown = freshNode(page.document(), node.id).value_or(node);
  NodePropertiesServices services{links, &page.histories().database().connection()};
  services.evidenceSection = std::move(evidenceSection);
  if (research) {
    const QPointer<QWidget> guard(over);
    NodeActionPage* from = &page;
    // The callback can run after the page has gone, so it holds a guard and tests it before it
    // follows the plain pointer. It keeps the node's id rather than a copy, so each call passes on
    // the current node, or does nothing when the node has been removed.
    services.research = [guard, from, research, nodeId = shown.id] {
      if (!pageShown(guard)) return;
      if (std::optional<MapNode> fresh = freshNode(from->document(), nodeId)) research(std::move(*fresh));
    };
  }
  QCoro::Task<> showing = showNodeProperties(over, shown, services, showAiContributions);
  co_await showing;
}

QString analysisMarksUnavailableMessage() {
  return QStringLiteral("Analysis marks can't be shown yet: the codebase analysis is not available.");
}

QCoro::Task<std::optional<AnalysisMarkAction>> analysisMarksAction(NodeActionPage& page, MapNode node,
                                                                   bool extendFromCodeReady,
                                                                   AnalysisMarksDialog dialog) {
  const MapNode shown = freshNode(page.document(), node.id).value_or(node);
  // The stale ids are grouped by sheet. A sheet without an entry gives an empty default, so the
  // node then counts as not stale.
  const bool includeStale = staleNodeIdsBySheet(page.document().nodes).value(shown.sheetId).contains(shown.id);
  AnalysisMarksRequest request{extendFromCodeReady, analysisMarksOf(shown, includeStale), htmlToPlainText(shown.text)};
  // Tested before the dialog is, so a node without marks ends here silently even when there is no
  // dialog to show.
  if (request.marks.isEmpty()) co_return std::nullopt;
  if (!dialog) {
    page.showMessage(analysisMarksUnavailableMessage());
    co_return std::nullopt;
  }
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  // Copied before request is moved into the dialog, because clearing needs the list afterwards.
  const QList<AnalysisMark> marks = request.marks;
  QCoro::Task<std::optional<AnalysisMarkAction>> asking = dialog(over, std::move(request));
  const std::optional<AnalysisMarkAction> chosen = co_await std::move(asking);
  if (!chosen) co_return std::nullopt;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return std::nullopt;
  // The other two choices go back to the caller with nothing pushed, and only once the page and
  // the node were found to be still there.
  if (*chosen != AnalysisMarkAction::clear) co_return *chosen;
  ReservedAttributeChanges removals;
  // Removes just the keys the dialog showed, but from the node's present attributes. With two
  // marks shown, two keys are paired with no value and both go in one command, so one undo
  // restores them; a mark with another key that arrived during the wait stays.
  for (const AnalysisMark& mark : marks) removals.append({mark.attributeKey, std::nullopt});
  NodeAttributeList cleared = setReservedAttributes(fresh->attributes, removals);
  push(page, *fresh,
       std::make_shared<UpdateNodeAttributesCommand>(page.histories().database(), *fresh, std::move(cleared)));
  co_return std::nullopt;
}

} // namespace corvane
