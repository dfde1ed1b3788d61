/*
 * Carries out the node actions of one editor page by passing each to the free function, service or
 * opener that does the work. The actions on a node are QCoro tasks, so quick edits and long
 * dialogs can be awaited alike. Where a needed service is missing, the AI, paper search, sharing
 * and properties actions show a message instead, whereas extending from code ends silently.
 * Several actions fetch the node anew from the document, since the one passed in may be out of
 * date.
 */
#include "editor/screen/ui/page_node_actions.h"

#include "editor/actions/ui/clipboard_actions.h"
#include "editor/actions/ui/node_field_actions.h"
#include "editor/actions/ui/structural_node_actions.h"
#include "editor/screen/node_menu_input.h"
#include "editor/screen/ui/chat_opener.h"
#include "editor/screen/ui/extend_openers.h"
#include "editor/screen/ui/research_opener.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "view/canvas/analysis_marks.h"

namespace corvane {

namespace {

const NodeFeatureGaps gaps;

} // namespace

QList<MapNode> PageNodeActions::currentSheetNodes() const { return page_.shownNodes(); }

QCoro::Task<> PageNodeActions::rename(MapNode node) { return renameNode(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::addChild(MapNode node) { return addChildNode(page_, std::move(node)); }

// The edit is done synchronously; co_return only makes the function a coroutine, so that a
// finished task comes back. The same holds for the realign, cut, copy and paste actions.
QCoro::Task<> PageNodeActions::toggleCollapse(MapNode node) {
  toggleNodeCollapse(page_, node);
  co_return;
}

QCoro::Task<> PageNodeActions::realignChildren(MapNode node) {
  realignNodeChildren(page_, node);
  co_return;
}

QCoro::Task<> PageNodeActions::cut(MapNode node) {
  cutNode(page_, node);
  co_return;
}

QCoro::Task<> PageNodeActions::copy(MapNode node) {
  copyNode(page_, node);
  co_return;
}

QCoro::Task<> PageNodeActions::paste(MapNode target, QList<MapNode>) {
  // The paste reads the sheet from the page's document itself.
  pasteOntoNode(page_, target);
  co_return;
}

QCoro::Task<> PageNodeActions::style(MapNode node) { return editNodeStyleAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::icons(MapNode node) { return editNodeIconsAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::properties(MapNode node) {
  UrlLauncher* links = page_.urlLauncher();
  if (!links) return notAvailable(QStringLiteral("The properties panel is not available here."));
  return showNodePropertiesAction(page_, std::move(node), *links, false, page_.researchOpener(),
                                  page_.services().analysis.evidenceSection);
}

QCoro::Task<> PageNodeActions::analysisMarks(MapNode node) {
  NodeActionPage& page = page_; // this object goes with the page
  const QPointer<QWidget> guard(page.pageWidget());
  // When the node is no longer in the document, the copy passed in is used.
  const MapNode shown = freshNode(page.document(), node.id).value_or(node);
  // Readiness is judged on the same fresh node that the dialog is given, before it opens.
  const bool extendReady = page_.menuInput(shown).extendFromCode.kind == ExtendFromCodeOffer::Kind::ready;
  QCoro::Task<std::optional<AnalysisMarkAction>> asking =
      analysisMarksAction(page, shown, extendReady, page_.services().analysis.marksDialog);
  const std::optional<AnalysisMarkAction> chosen = co_await asking;
  // The page may have closed during the dialog, and this object with it, so no member may be used
  // before this check.
  if (!chosen || !pageShown(guard)) co_return;
  if (*chosen == AnalysisMarkAction::deleteNode) {
    // Qualified, because the plain name would find the member function of the same name.
    QCoro::Task<> deleting = corvane::deleteNode(page, shown);
    co_await deleting;
  } else if (*chosen == AnalysisMarkAction::extendFromCode) {
    QCoro::Task<> extending = aiExtendCode(shown);
    co_await extending;
  }
}

QCoro::Task<> PageNodeActions::note(MapNode node) { return editNodeNoteAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::link(MapNode node) { return editNodeLinkAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::tags(MapNode node) { return editNodeTagsAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::attributes(MapNode node) { return editNodeAttributesAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::details(MapNode node) { return editNodeDetailsAction(page_, std::move(node)); }

QCoro::Task<> PageNodeActions::aiExtend(MapNode node) {
  const MapEditorServices& services = page_.services();
  if (!services.ai) return notAvailable(NodeFeatureGaps::aiNotAvailable() + QLatin1Char('.'));
  return openExtendNodeDialog(services, &page_, std::move(node), page_.shownNodes(), page_.document(), page_.shownSheet().id);
}

// Needs a registry, an opener and an analysis key on the node; without one of them it ends with no
// message. A busy model does give a message, taken from the registry's notice.
QCoro::Task<> PageNodeActions::aiExtendCode(MapNode node) {
  const ExtendFromCodeRegistry* registry = page_.services().analysis.extendFromCode;
  const MapNode fresh = freshNode(page_.document(), node.id).value_or(std::move(node));
  if (!registry || !registry->opener() || !analysisKeyOf(fresh)) co_return;
  if (const auto blocker = registry->modelBusyNotice(AiActivityKind::analysis, QStringLiteral("extend from code"))) {
    page_.showMessage(blocker->text);
    co_return;
  }
  // The opener is copied: the registry may be given another one while the dialog is open.
  const ExtendFromCodeRegistry::Opener open = registry->opener();
  // Document, node and sheet id are held by this coroutine until the awaited task ends, so edits
  // to the page meanwhile do not alter what the opener was given.
  const MapDocument document = page_.document();
  const QString sheetId = page_.shownSheet().id;
  QCoro::Task<> opening = open(&page_, document, fresh, sheetId);
  co_await opening;
}

QCoro::Task<> PageNodeActions::aiNote(MapNode node) {
  const MapEditorServices& services = page_.services();
  // Research needs the link launcher as well as the AI service; both gaps give the same message.
  if (!services.ai || !services.urlLauncher) return notAvailable(NodeFeatureGaps::aiNotAvailable() + QLatin1Char('.'));
  return openNodeResearchPanel(services, page_, freshNode(page_.document(), node.id).value_or(node));
}

QCoro::Task<> PageNodeActions::aiChat(MapNode node) {
  const MapEditorServices& services = page_.services();
  if (!chatAvailable(services)) return notAvailable(NodeFeatureGaps::aiNotAvailable() + QLatin1Char('.'));
  // The node as the page holds it now, with the shown sheet's nodes as the chat's context.
  MapNode fresh = freshNode(page_.document(), node.id).value_or(std::move(node));
  return openChatPanel(services, page_.pageWidget(), page_.document(), std::move(fresh), page_.shownNodes());
}

QCoro::Task<> PageNodeActions::findPapers(MapNode node, QList<MapNode> sheetNodes) {
  const auto& open = page_.services().findPapers;
  if (!open) return notAvailable(*gaps.findPapers + QLatin1Char('.'));
  return open(&page_, std::move(node), std::move(sheetNodes));
}

// The menu's branch title reads "this node" for an untitled node; the dialog has its own wording
// and names the file after the map then, so it gets the node's own text or none.
QCoro::Task<> PageNodeActions::shareBranch(MapNode node, QString) {
  const auto& share = page_.services().shareBranch;
  if (!share) return notAvailable(*gaps.sharing + QLatin1Char('.'));
  // A text of " Plan " is passed on as "Plan", while one of blanks only becomes no text at all.
  const QString text = node.text.trimmed();
  const MapDocument& document = page_.document();
  return share(&page_, document.id, document.title, {node.id}, text.isEmpty() ? std::nullopt : std::optional(text));
}

QCoro::Task<> PageNodeActions::deleteNode(MapNode node) { return corvane::deleteNode(page_, std::move(node)); }

void PageNodeActions::deselect() { deselectNode(page_); }

// The reason may be a temporary of the caller: a QCoro task runs at once, and the text is used
// before any suspension. An await placed ahead of showMessage could leave the reference dangling.
QCoro::Task<> PageNodeActions::notAvailable(const QString& reason) {
  page_.showMessage(reason);
  co_return;
}

} // namespace corvane
