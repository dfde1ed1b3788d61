/*
 * Builds tools whose handlers are wrapped in a capability check and a translation of expected
 * exceptions. Each maker creates the tool with its schema, then installs a lambda that starts the
 * matching coroutine. The coroutine checks the policy, awaits the real handler, and turns one
 * exception type into a ToolError. Other exceptions pass on to whoever runs the tool.
 */
#include "ai/providers/tools/source_tools.h"

#include "ai/providers/tools/tool_context.h"
#include "analysis/engine/sandbox/sandbox_violation.h"
#include "app/log/log.h"
#include "articles/store/article_data_host.h"
#include "articles/store/corpus_exception.h"

namespace corvane {

namespace {

ModelTool toolWithSchema(QString name, QString description, nlohmann::json properties, nlohmann::json required) {
  nlohmann::json schema = {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}};
  // The handler is left empty here; both makers must set it before the tool can run.
  return ModelTool{std::move(name), std::move(description), std::move(schema), false, {}};
}

// Coroutines take what they use by value: the handler object that starts them may be gone before
// they end.
QCoro::Task<ToolResult> runArticleHandler(QString name, ToolHandler handler, nlohmann::json arguments, ToolRunContext context) {
  // A reference into context, so it may be used only until context is moved into the handler
  // below.
  const SandboxPolicy& policy = context.policy;
  // Outside the try block, so a failure thrown by the check is not reported as unreadable article
  // data.
  requireCapability(policy.egress && policy.egressHosts.contains(QString::fromLatin1(kArticleDataHost)), QStringLiteral("egress"));
  std::optional<CorpusFailure> unreadable;
  try {
    // Awaiting inside the try is what lets the catch see exceptions from the handler's coroutine.
    co_return co_await handler(std::move(arguments), std::move(context));
  } catch (const CorpusException& failure) {
    // Only the failure kind is kept past the catch; it goes to the log, while the model gets a
    // general message.
    unreadable = failure.failure();
  }
  Log::warn(QStringLiteral("[tool] article data unavailable"),
            {IdLogField(QStringLiteral("name"), name), EnumLogField(QStringLiteral("kind"), *unreadable)});
  co_return ToolError{QStringLiteral("The article data could not be read just now."),
                      QStringLiteral("Answer without it, or try a different question later.")};
}

QCoro::Task<ToolResult> runCodebaseHandler(ToolHandler handler, nlohmann::json arguments, ToolRunContext context) {
  // Checked before the handler starts, so without local file access none of its code runs.
  requireCapability(context.policy.localFiles, QStringLiteral("localFiles"));
  try {
    co_return co_await handler(std::move(arguments), std::move(context));
  } catch (const SandboxViolation& refused) {
    co_return ToolError{refused.message(), refused.hint()};
  }
}

} // namespace

ModelTool makeArticleTool(QString name, QString description, nlohmann::json properties, nlohmann::json required,
                          ToolHandler handler) {
  // The name is copied, not moved, because the lambda below captures it for the log.
  ModelTool tool = toolWithSchema(name, std::move(description), std::move(properties), std::move(required));
  tool.handler = [name, handler = std::move(handler)](nlohmann::json arguments, ToolRunContext context) {
    // The handler is copied for each call, so the tool can be called again and each coroutine owns
    // its own copy.
    return runArticleHandler(name, handler, std::move(arguments), std::move(context));
  };
  return tool;
}

ModelTool makeCodebaseTool(QString name, QString description, nlohmann::json properties, nlohmann::json required,
                           ToolHandler handler) {
  ModelTool tool = toolWithSchema(std::move(name), std::move(description), std::move(properties), std::move(required));
  tool.handler = [handler = std::move(handler)](nlohmann::json arguments, ToolRunContext context) {
    return runCodebaseHandler(handler, std::move(arguments), std::move(context));
  };
  return tool;
}

} // namespace corvane
