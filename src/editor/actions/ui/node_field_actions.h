#pragma once

#include "editor/actions/ui/node_action_page.h"
#include "model/map_node.h"
#ifndef Q_MOC_RUN
#include "view/canvas/analysis_marks.h"
#endif

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane {

class UrlLauncher;

// The node actions that change one field of a node: each opens its editor over the page with
// the menu-time node's value and, once the editor was confirmed, looks the node up again and
// pushes one command onto its map's history. A cancelled editor, a page that went away or a
// node that is gone by then end the action without an effect. None compares the new value with
// the old one: confirming an unchanged editor still records a step.
QCoro::Task<> editNodeIconsAction(NodeActionPage& page, MapNode node);
// An empty text removes the details.
QCoro::Task<> editNodeDetailsAction(NodeActionPage& page, MapNode node);
// An empty text removes the note. Also what the note badge on a canvas node opens.
QCoro::Task<> editNodeNoteAction(NodeActionPage& page, MapNode node);
// The link trimmed; a blank one removes it.
QCoro::Task<> editNodeLinkAction(NodeActionPage& page, MapNode node);
QCoro::Task<> editNodeTagsAction(NodeActionPage& page, MapNode node);
// The visible attributes as typed, followed by the node's reserved ones as they are now.
QCoro::Task<> editNodeAttributesAction(NodeActionPage& page, MapNode node);
// The style editor as a dialog on a wide window and as a bottom sheet on a narrow one.
QCoro::Task<> editNodeStyleAction(NodeActionPage& page, MapNode node);

// The node's properties panel, for the node as the page holds it now. With
// `showAiContributions` (the AI badge on a canvas node) the panel lists the node's AI
// contributions and scrolls them into view. With `research`, the panel's research buttons call it
// with the node as the page holds it, once the panel has closed. `evidenceSection` builds the
// analysis's evidence section of the node.
QCoro::Task<> showNodePropertiesAction(NodeActionPage& page, MapNode node, UrlLauncher& links,
                                       bool showAiContributions = false, std::function<void(MapNode)> research = {},
                                       std::function<QWidget*(const MapNode&, QWidget*)> evidenceSection = {});

// What the analysis marks dialog offers for a node it shows.
enum class AnalysisMarkAction { extendFromCode, deleteNode, clear };

// What the marks dialog shows: whether extending from code is ready, the marks and the node's
// title as plain text.
struct AnalysisMarksRequest {
  bool extendFromCodeReady = false;
  QList<AnalysisMark> marks;
  QString title;
};
// The marks dialog of the analysis screens; nothing when it was dismissed.
using AnalysisMarksDialog =
    std::function<QCoro::Task<std::optional<AnalysisMarkAction>>(QWidget* parent, AnalysisMarksRequest request)>;

// The marks badge or menu entry: shows the node's analysis marks and clears them on "clear"
// (every shown mark's attribute removed, as one step). "extendFromCode" and "deleteNode" are
// returned for the page to run its structural actions with. Without a marks dialog the page
// says so in its message bar. A node without marks does nothing.
QCoro::Task<std::optional<AnalysisMarkAction>> analysisMarksAction(NodeActionPage& page, MapNode node,
                                                                   bool extendFromCodeReady,
                                                                   AnalysisMarksDialog dialog);

// The message shown when the analysis screens cannot show a node's marks.
QString analysisMarksUnavailableMessage();

} // namespace corvane
