/*
 * Turns an action key and a node id into a call on NodeActions. A static table maps each key to a
 * function with one common signature, which hides whether the method wants the node alone, the
 * sheet's nodes too or a computed title. The dispatcher looks up the key, finds the node in the
 * current sheet, starts the action, and then either waits for it or lets it run on.
 */
#include "editor/screen/node_actions.h"

#include "app/log/fire_and_forget.h"
#include "editor/screen/node_menu_entries.h"

#include <QHash>

#include <functional>

namespace corvane {

namespace {

struct NodeActionStart {
  std::function<QCoro::Task<>(NodeActions&, const MapNode&, const QList<MapNode>&)> start;
  bool awaited = false;
};

// The wrapped methods take the node by value. Their coroutines therefore own a copy and can go on
// after the dispatcher's node list is gone.
NodeActionStart on(QCoro::Task<> (NodeActions::*action)(MapNode), bool awaited = false) {
  return {
      [action](NodeActions& actions, const MapNode& node, const QList<MapNode>&) { return (actions.*action)(node); },
      awaited};
}

NodeActionStart withSheet(QCoro::Task<> (NodeActions::*action)(MapNode, QList<MapNode>)) {
  return {[action](NodeActions& actions, const MapNode& node, const QList<MapNode>& nodes) {
    return (actions.*action)(node, nodes);
  }};
}

// Both places share the keys of the edits; the bar's AI popup has keys of its own.
const QHash<QString, NodeActionStart>& actionTable() {
  // Several keys may lead to one method, as ai_extend and research do. A key absent from this
  // table, such as those of the popup buttons, starts nothing.
  static const QHash<QString, NodeActionStart> table{
      {QStringLiteral("rename"), on(&NodeActions::rename)},
      {QStringLiteral("add_child"), on(&NodeActions::addChild)},
      {QStringLiteral("toggle_collapse"), on(&NodeActions::toggleCollapse)},
      {QStringLiteral("realign_children"), on(&NodeActions::realignChildren)},
      {QStringLiteral("cut"), on(&NodeActions::cut)},
      {QStringLiteral("copy"), on(&NodeActions::copy)},
      {QStringLiteral("paste"), withSheet(&NodeActions::paste)},
      {QStringLiteral("style"), on(&NodeActions::style)},
      {QStringLiteral("icons"), on(&NodeActions::icons)},
      {QStringLiteral("properties"), on(&NodeActions::properties)},
      {QStringLiteral("analysis_marks"), on(&NodeActions::analysisMarks, true)},
      {QStringLiteral("note"), on(&NodeActions::note)},
      {QStringLiteral("link"), on(&NodeActions::link)},
      {QStringLiteral("tags"), on(&NodeActions::tags)},
      {QStringLiteral("attributes"), on(&NodeActions::attributes)},
      {QStringLiteral("details"), on(&NodeActions::details)},
      {QStringLiteral("ai_extend"), on(&NodeActions::aiExtend)},
      {QStringLiteral("research"), on(&NodeActions::aiExtend)},
      {QStringLiteral("ai_extend_code"), on(&NodeActions::aiExtendCode, true)},
      {QStringLiteral("ai_note"), on(&NodeActions::aiNote)},
      {QStringLiteral("add_note_ai"), on(&NodeActions::aiNote)},
      {QStringLiteral("ai_chat"), on(&NodeActions::aiChat)},
      {QStringLiteral("chat"), on(&NodeActions::aiChat)},
      {QStringLiteral("find_papers"), withSheet(&NodeActions::findPapers)},
      {QStringLiteral("share_branch"), {[](NodeActions& actions, const MapNode& node, const QList<MapNode>&) {
         return actions.shareBranch(node, shareBranchTitle(node));
       }}},
      {QStringLiteral("delete"), on(&NodeActions::deleteNode)},
  };
  return table;
}

} // namespace

QCoro::Task<> dispatchNodeAction(NodeActions& actions, QString key, QString nodeId) {
  // Deselecting needs no node, so it is handled before the lookup and works even when the id no
  // longer exists.
  if (key == QLatin1String("deselect")) {
    actions.deselect();
    co_return;
  }
  const auto entry = actionTable().constFind(key);
  if (entry == actionTable().constEnd()) co_return;
  // The node is looked up by id at this moment, so the action gets its present content, and a node
  // that has since been deleted ends the call silently.
  const QList<MapNode> nodes = actions.currentSheetNodes();
  const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const MapNode& n) { return n.id == nodeId; });
  if (node == nodes.end()) co_return;
  QCoro::Task<> task = entry->start(actions, *node, nodes);
  // Awaited actions hold back the caller until they complete; for the others the dispatcher
  // finishes while they may still be running.
  if (entry->awaited)
    co_await std::move(task);
  else
    fireAndForget(std::move(task));
}

} // namespace corvane
