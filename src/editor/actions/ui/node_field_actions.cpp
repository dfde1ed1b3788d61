#include "editor/actions/ui/node_field_actions.h"

#include "editor/actions/node_field_text.h"
#include "editor/editors/node_style_choices.h"
#include "editor/editors/ui/node_edit_dialogs.h"
#include "editor/editors/ui/node_icons_editor.h"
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

namespace corvane {

namespace {

// The node as the page holds it now, when the page is still shown after the editor closed.
std::optional<MapNode> nodeAfterEditor(const QPointer<QWidget>& guard, NodeActionPage& page, const QString& nodeId) {
  if (!pageShown(guard)) return std::nullopt;
  return freshNode(page.document(), nodeId);
}

NodeEditContext editContext(NodeActionPage& page) {
  return nodeEditContext(page.document(), page.sheetIndex(), page.measurer());
}

void push(NodeActionPage& page, const MapNode& fresh, EditCommandPtr command) {
  page.histories().history(fresh.mapId).push(std::move(command));
}

// A single-field command of the family, built from the fresh node with the page's context.
template <class Command, class Value>
void pushField(NodeActionPage& page, const MapNode& fresh, const Value& value) {
  push(page, fresh, std::make_shared<Command>(page.histories().database(), fresh, value, editContext(page)));
}

// An empty editor text clears the field.
std::optional<QString> textOrNone(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

} // namespace

QCoro::Task<> editNodeIconsAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QStringList icons = node.icons;
  const std::optional<QStringList> chosen = co_await editNodeIcons(over, icons);
  if (!chosen) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeIconsCommand>(page, *fresh, *chosen);
}

QCoro::Task<> editNodeDetailsAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QString details = node.detailHtml.value_or(QString());
  const std::optional<QString> edited = co_await editNodeDetails(over, details);
  if (!edited) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeDetailsCommand>(page, *fresh, textOrNone(*edited));
}

QCoro::Task<> editNodeNoteAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QString note = node.noteHtml.value_or(QString());
  const std::optional<QString> edited = co_await editNodeNote(over, note);
  if (!edited) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeNoteCommand>(page, *fresh, textOrNone(*edited));
}

QCoro::Task<> editNodeLinkAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QString link = node.link.value_or(QString());
  const std::optional<QString> edited = co_await editNodeLink(over, link);
  if (!edited) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeLinkCommand>(page, *fresh, textOrNone(edited->trimmed()));
}

QCoro::Task<> editNodeTagsAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QString text = tagsEditorText(node.tags);
  const std::optional<QString> edited = co_await editNodeTags(over, text);
  if (!edited) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeTagsCommand>(page, *fresh, parseTagsText(*edited, node.tags));
}

QCoro::Task<> editNodeAttributesAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QString text = attributesEditorText(visibleAttributes(node));
  const std::optional<QString> edited = co_await editNodeAttributes(over, text);
  if (!edited) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  NodeAttributeList written = editedAttributes(*edited, node.attributes, fresh->attributes);
  push(page, *fresh,
       std::make_shared<UpdateNodeAttributesCommand>(page.histories().database(), *fresh, std::move(written)));
}

QCoro::Task<> editNodeStyleAction(NodeActionPage& page, MapNode node) {
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const bool asDialog = styleEditorAsDialog(double(over->window()->width()));
  const NodeStyle style = node.style;
  const std::optional<NodeStyle> applied = co_await editNodeStyle(over, style, asDialog);
  if (!applied) co_return;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return;
  pushField<SetNodeStyleCommand>(page, *fresh, *applied);
}

QString analysisMarksUnavailableMessage() {
  return QStringLiteral("Analysis marks can't be shown yet: the codebase analysis is not available.");
}

QCoro::Task<std::optional<AnalysisMarkAction>> analysisMarksAction(NodeActionPage& page, MapNode node,
                                                                   bool extendFromCodeReady,
                                                                   AnalysisMarksDialog dialog) {
  const MapNode shown = freshNode(page.document(), node.id).value_or(node);
  const bool includeStale = staleNodeIdsBySheet(page.document().nodes).value(shown.sheetId).contains(shown.id);
  AnalysisMarksRequest request{extendFromCodeReady, analysisMarksOf(shown, includeStale), htmlToPlainText(shown.text)};
  if (request.marks.isEmpty()) co_return std::nullopt;
  if (!dialog) {
    page.showMessage(analysisMarksUnavailableMessage());
    co_return std::nullopt;
  }
  QPointer<QWidget> guard = page.pageWidget();
  QWidget* over = page.pageWidget();
  const QList<AnalysisMark> marks = request.marks;
  QCoro::Task<std::optional<AnalysisMarkAction>> asking = dialog(over, std::move(request));
  const std::optional<AnalysisMarkAction> chosen = co_await std::move(asking);
  if (!chosen) co_return std::nullopt;
  const std::optional<MapNode> fresh = nodeAfterEditor(guard, page, node.id);
  if (!fresh) co_return std::nullopt;
  if (*chosen != AnalysisMarkAction::clear) co_return *chosen;
  ReservedAttributeChanges removals;
  for (const AnalysisMark& mark : marks) removals.append({mark.attributeKey, std::nullopt});
  NodeAttributeList cleared = setReservedAttributes(fresh->attributes, removals);
  push(page, *fresh,
       std::make_shared<UpdateNodeAttributesCommand>(page.histories().database(), *fresh, std::move(cleared)));
  co_return std::nullopt;
}

} // namespace corvane
