/*
 * Turns tool sets into tools a model can call, and runs those calls. resolveToolSets() asks each
 * set whether it is ready and registers its tools together with the set; invoke() later finds a
 * tool by name, checks the arguments, applies the set's policy and budget, and awaits the handler.
 * Failures stay contained at both stages: a set becomes an entry in unavailable, a call becomes a
 * ToolError.
 */
#include "ai/providers/tools/tool_registry.h"

#include "ai/providers/json/argument_readers.h"
#include "ai/providers/tools/argument_validation.h"
#include "app/log/log.h"

#include <string>
#include <vector>

namespace corvane {

namespace {

// The property names the schema declares, for coerceToolArguments(). The list is empty when
// "properties" is missing or is not an object.
std::vector<std::string> parameterNames(const nlohmann::json& inputSchema) {
  std::vector<std::string> names;
  if (const auto properties = inputSchema.find("properties");
      properties != inputSchema.end() && properties->is_object()) {
    for (const auto& [name, schema] : properties->items()) names.push_back(name);
  }
  return names;
}

// Rethrows the stored exception to choose the answer by its type. The two specific types must stay
// ahead of the catch-all. toolSet may be null, as a tool can be registered without one.
ToolError failureResult(const QString& name, const std::shared_ptr<ToolSet>& toolSet, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ReadBudgetExceeded& exceeded) {
    Log::warn(QStringLiteral("[tool] budget used up"),
              {IdLogField(QStringLiteral("name"), name), IdLogField(QStringLiteral("provider"), exceeded.budgetName()),
               CountLogField(QStringLiteral("budget"), exceeded.limit())});
    return {QStringLiteral("This run has used up what it may read from this source."),
            QStringLiteral("Answer with what you have.")};
  } catch (const CapabilityDenied& denied) {
    Log::warn(QStringLiteral("[tool] refused"),
              {IdLogField(QStringLiteral("name"), name),
               IdLogField(QStringLiteral("provider"), toolSet ? toolSet->name() : QStringLiteral("none")),
               IdLogField(QStringLiteral("capability"), denied.capability())});
    return {QStringLiteral("The tool %1 is not allowed to do that.").arg(name), std::nullopt};
  } catch (...) {
    Log::warn(QStringLiteral("[tool] failed"),
              {IdLogField(QStringLiteral("name"), name), ErrorKindLogField(QStringLiteral("kind"), failure)});
    return {QStringLiteral("The tool %1 failed.").arg(name), QStringLiteral("Try different arguments, or answer without it.")};
  }
}

} // namespace

void ToolRegistry::add(ModelTool tool, std::shared_ptr<ToolSet> toolSet) {
  // Copied first, because tool is moved into the entry below while its name is still the key.
  const QString name = tool.name;
  // Only a new name is appended, so a replaced tool keeps its earlier position.
  if (!entries_.contains(name)) names_.append(name);
  entries_.insert(name, Entry{std::move(tool), std::move(toolSet)});
}

// The pointer leads into the hash, so it must not be kept across a later add().
const ModelTool* ToolRegistry::find(const QString& name) const {
  const auto found = entries_.constFind(name);
  return found == entries_.constEnd() ? nullptr : &found->tool;
}

QCoro::Task<ToolResult> ToolRegistry::invoke(QString name, nlohmann::json arguments, ToolRunContext context) const {
  const auto found = entries_.constFind(name);
  if (found == entries_.constEnd())
    co_return ToolError{QStringLiteral("There is no tool named \"%1\". The tools are: %2.").arg(name, names_.join(", ")),
                        std::nullopt};
  // The call may outlive this registry, so it holds its own copy of the entry.
  const Entry entry = *found;
  // Coercion comes before validation, so the schema is checked against an object even when the
  // model sent its arguments as text.
  const auto given = coerceToolArguments(arguments, parameterNames(entry.tool.inputSchema));
  if (!given)
    co_return ToolError{QStringLiteral("The arguments are not a JSON object."),
                        QStringLiteral("Send the arguments as one flat JSON object.")};
  auto checked = validateToolArguments(entry.tool.inputSchema, *given);
  if (auto* refused = std::get_if<ToolError>(&checked)) co_return std::move(*refused);

  ToolRunContext call = std::move(context);
  if (entry.toolSet) {
    // The set that registered the tool decides these three values, whatever the caller's context
    // held. usageByBudget stays shared, so the calls of a run add up against one limit per set. A
    // tool without a set keeps the caller's values.
    call.policy = entry.toolSet->policy();
    call.budgetName = entry.toolSet->name();
    call.budgetLimit = entry.toolSet->readLimit();
  }
  std::exception_ptr failure;
  try {
    // Awaited inside the try, so that an exception thrown after the handler has suspended is
    // caught here as well.
    co_return co_await entry.tool.handler(std::move(std::get<nlohmann::json>(checked)), std::move(call));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return failureResult(name, entry.toolSet, failure);
}

// The parameters are taken by value because the coroutine may suspend, and references to the
// caller's objects could dangle by the time it resumes.
QCoro::Task<ResolvedTools> resolveToolSets(QList<std::shared_ptr<ToolSet>> toolSets, ToolRunContext context,
                                           std::function<bool(const ToolSet&)> usable) {
  ResolvedTools resolved;
  for (const std::shared_ptr<ToolSet>& toolSet : toolSets) {
    const QString name = toolSet->name();
    // A set the caller rules out is never prepared.
    if (!usable(*toolSet)) {
      resolved.unavailable.insert(name, QStringLiteral("model"));
      continue;
    }
    std::exception_ptr failure;
    // Not ready by default, and fresh for each set, so nothing carries over from the one before.
    ToolSetReadiness readiness;
    QList<ModelTool> tools;
    try {
      readiness = co_await toolSet->prepare(context);
      // tools() is asked only once prepare() has reported ready, and a throw from either counts as
      // a failure of the set.
      if (readiness.ready) tools = co_await toolSet->tools(context);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      Log::warn(QStringLiteral("[agent] provider failed to prepare"),
                {IdLogField(QStringLiteral("provider"), name), ErrorKindLogField(QStringLiteral("kind"), failure)});
      resolved.unavailable.insert(name, QStringLiteral("failed"));
      continue;
    }
    if (!readiness.ready) {
      resolved.unavailable.insert(name, readiness.reason);
      continue;
    }
    for (ModelTool& tool : tools) {
      // The registry takes a copy, so the tool can then be moved into the list; the other way
      // round it would register a moved-from tool.
      resolved.registry.add(tool, toolSet);
      resolved.tools.append(std::move(tool));
    }
  }
  co_return resolved;
}

} // namespace corvane
