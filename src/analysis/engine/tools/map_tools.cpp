/*
 * Builds the two tools that end a request and runs their calls against one shared state. A call to
 * add nodes goes through validateProposedChildren and reaches the result only when no problem was
 * found; otherwise the problems go back to the model as text it can act on. Declaring a leaf needs
 * nothing but a reason. Both handlers do their work at once and wrap the finished answer in a
 * task.
 */
#include "analysis/engine/tools/map_tools.h"

#include "ai/providers/tools/tool_context.h"
#include "analysis/engine/tools/map_rules.h"
#include "analysis/engine/tools/proposed_children.h"

namespace corvane {
namespace {

using nlohmann::json;

// Problems are listed in the order they were found, so with 20 of them the model sees the first 8
// and meets the others on a later call.
constexpr int kProblemsShown = 8;

struct MapToolState {
  LensInfo lens;
  ExpansionTarget target;
  QSet<QString> knownKeys;
  std::shared_ptr<ExpansionResult> result;
};

ToolResult addNodes(const MapToolState& state, const json& arguments, const ToolRunContext& context) {
  // Asked before the arguments are looked at. ExpansionContext::policy grants it only when there
  // is a result to write to.
  requireCapability(context.policy.mapWrite, QStringLiteral("mapWrite"));
  // Indexing a const json by a key it lacks is undefined, so contains() is asked first. Missing
  // nodes become null, which the validator refuses like an empty list.
  const json nodes = arguments.contains("nodes") ? arguments["nodes"] : json();
  const QSet<QString>& shown = context.touched->texts();
  ChildrenCheck check = validateProposedChildren(nodes, state.lens, state.target, state.knownKeys, shown);
  if (check.problems.isEmpty()) {
    // Counted before the move below empties the vector.
    const auto accepted = check.accepted.size();
    state.result->setChildren(std::move(check.accepted));
    return ToolSuccess{{{"accepted", accepted}}, {}};
  }
  // Relies on the "unknownEvidence" prefix the validator writes; renaming it there would silently
  // drop the path hint here. All problems are searched, not just those shown, so the hint can
  // concern one past the eighth.
  const bool citedUnknown = std::any_of(check.problems.begin(), check.problems.end(),
                                        [](const QString& problem) { return problem.startsWith(QStringLiteral("unknownEvidence")); });
  QString hint = QStringLiteral("Fix these and call map_add_nodes again with all the nodes.");
  if (citedUnknown) hint += citablePathsHint(shown);
  return ToolError{QStringLiteral("The nodes were not accepted:\n- ") + check.problems.mid(0, kProblemsShown).join(QStringLiteral("\n- ")),
                   hint};
}

ToolResult declareLeaf(const MapToolState& state, const json& arguments, const ToolRunContext& context) {
  requireCapability(context.policy.mapWrite, QStringLiteral("mapWrite"));
  QString reason;
  // Missing and null both count as no reason. Another value that is not a string is taken as its
  // JSON text, so 42 gives the reason "42".
  if (const auto found = arguments.find("reason"); found != arguments.end() && !found->is_null())
    reason = (found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString::fromStdString(found->dump())).trimmed();
  if (reason.isEmpty())
    return ToolError{QStringLiteral("Give a reason."), QStringLiteral("Say in one sentence why nothing meaningful is beneath this node.")};
  state.result->setLeaf(reason);
  return ToolSuccess{{{"leaf", true}}, {}};
}

// The argument is worked out before this coroutine starts, so addNodes and declareLeaf run in full
// on the calling thread, and what they throw leaves the handler directly rather than through the
// task.
QCoro::Task<ToolResult> ready(ToolResult result) { co_return result; }

} // namespace

QList<ModelTool> mapTools(LensInfo lens, ExpansionTarget target, QSet<QString> knownKeys, std::shared_ptr<ExpansionResult> result) {
  // Must come before the next line, which moves the lens and the target away.
  const QString childKind = childKindAt(lens, target.level);
  // Both handlers share this state, so it lives as long as either tool does. It is const, yet the
  // result it points to can still be written.
  auto state = std::make_shared<const MapToolState>(MapToolState{std::move(lens), std::move(target), std::move(knownKeys), std::move(result)});
  const json string = {{"type", "string"}};
  // Only the key and title are required: the validator fills in a missing kind, and asks for
  // evidence only from nodes of the lens's last kind.
  json item = {{"type", "object"},
               {"properties",
                {{"key", {{"type", "string"}, {"description", "Lower-case dotted words, unique on the map."}}},
                 {"kind", {{"type", "string"}, {"description", ("Always \"" + childKind + "\" here; may be left out.").toStdString()}}},
                 {"title", {{"type", "string"}, {"description", "A name in the project's own words, never a file or folder name."}}},
                 {"detail", {{"type", "string"}, {"description", "One sentence on what it is."}}},
                 {"evidence",
                  {{"type", "array"}, {"items", string}, {"description", "Paths of the files that show it, as the tools returned them."}}}}},
               {"required", {"key", "title"}}};
  ModelTool add{
      QStringLiteral("map_add_nodes"),
      QStringLiteral("Add the children of the node being expanded to the map, and finish. Call it once, with all of them (at most 12). "
                     "Every node has kind \"") + childKind + QStringLiteral("\"."),
      {{"type", "object"},
       {"properties", {{"nodes", {{"type", "array"}, {"description", "The children."}, {"items", std::move(item)}}}}},
       {"required", {"nodes"}}},
      true,
      [state](json arguments, ToolRunContext context) { return ready(addNodes(*state, arguments, context)); }};
  ModelTool leaf{
      QStringLiteral("map_declare_leaf"),
      QStringLiteral("Say that the node being expanded has no meaningful children, and finish. Give the reason in one sentence."),
      {{"type", "object"},
       {"properties", {{"reason", {{"type", "string"}, {"description", "Why there is nothing beneath it."}}}}},
       {"required", {"reason"}}},
      true,
      [state](json arguments, ToolRunContext context) { return ready(declareLeaf(*state, arguments, context)); }};
  return {std::move(add), std::move(leaf)};
}

} // namespace corvane
