/*
 * Builds tools with makeArticleTool and makeCodebaseTool, runs them through a ToolRegistry and
 * checks how the granted policy and the handler's exceptions turn into a tool result and a log
 * line. A row supplies the policy, a body to run inside the handler and the expected answer. The
 * loop puts that policy on a fresh context, invokes the tool and compares the outcome. The
 * captured log is shared by the rows, so a row looks only at what was added after it began.
 */
#include "ai/providers/tools/source_tools.h"

#include "ai/providers/tools/tool_registry.h"
#include "analysis/engine/sandbox/sandbox_violation.h"
#include "articles/store/article_data_host.h"
#include "articles/store/corpus_exception.h"
#include "support/await_task.h"
#include "support/captured_log.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

using Json = nlohmann::json;

// Initialising this global calls capturedLog() before a test body runs; the stored text itself is
// not read.
[[maybe_unused]] const QString kLogOpened = test::capturedLog();

const Json kProperties = Json::parse(R"({"query": {"type": "string"}})");

struct SourceCase {
  std::string name;
  bool article;  // else a code tool
  SandboxPolicy policy;
  std::function<void()> body;  // what the handler does before it answers {"ok": true}
  ToolResult expected;
  QString logLine;  // empty: none expected
};

// The two kinds of tool need different grants. An article tool needs egress to kArticleDataHost, a
// code tool needs localFiles, and the rows swap the policies to show that one grant does not stand
// in for the other.
const SandboxPolicy kArticleEgress{.egress = true, .egressHosts = {QString::fromLatin1(kArticleDataHost)}};
const SandboxPolicy kFiles{.localFiles = true};

TEST(SourceToolsTest, CapabilitiesAndSourceFailuresBecomeToolErrors) {
  const auto nothing = [] {};
  const ToolResult ok = ToolSuccess{Json{{"ok", true}}, {}};
  const std::vector<SourceCase> cases{
      {"article tool with egress to its host", true, kArticleEgress, nothing, ok, {}},
      {"article tool under the default policy", true, {}, nothing,
       ToolError{"The tool t is not allowed to do that.", std::nullopt}, "[tool] refused"},
      {"article tool with egress to another host", true, {.egress = true, .egressHosts = {"elsewhere.example"}}, nothing,
       ToolError{"The tool t is not allowed to do that.", std::nullopt}, "[tool] refused"},
      {"unreadable article data", true, kArticleEgress, [] { throw CorpusException(CorpusFailure::http, 404); },
       ToolError{"The article data could not be read just now.", "Answer without it, or try a different question later."},
       "[tool] article data unavailable name=t kind=http"},
      {"another failure of an article tool", true, kArticleEgress, [] { throw std::runtime_error("secret-body-text"); },
       ToolError{"The tool t failed.", "Try different arguments, or answer without it."}, "[tool] failed"},
      {"code tool with local files", false, kFiles, nothing, ok, {}},
      {"code tool without local files", false, kArticleEgress, nothing,
       ToolError{"The tool t is not allowed to do that.", std::nullopt}, "[tool] refused"},
      {"refused file access", false, kFiles,
       [] { throw SandboxViolation(SandboxRefusal::secret, "That file holds secrets.", QStringLiteral("Read another file.")); },
       ToolError{"That file holds secrets.", "Read another file."}, {}},
      {"refused file access without a hint", false, kFiles,
       [] { throw SandboxViolation(SandboxRefusal::missing, "There is no such file."); },
       ToolError{"There is no such file.", std::nullopt}, {}},
  };
  for (const SourceCase& c : cases) {
    // The body is copied into the closure, and a coroutine lambda reads its captures from the
    // closure object, so the handler must outlive the task. The invoke below is awaited within the
    // same iteration.
    const ToolHandler handler = [body = c.body](Json, ToolRunContext) -> QCoro::Task<ToolResult> {
      body();
      co_return ToolSuccess{Json{{"ok", true}}, {}};
    };
    const ModelTool tool = c.article ? makeArticleTool("t", "A tool.", kProperties, Json::array({"query"}), handler)
                                     : makeCodebaseTool("t", "A tool.", kProperties, Json::array({"query"}), handler);
    // The makers take only the properties and the required names and wrap them in the object
    // schema themselves.
    EXPECT_EQ(tool.inputSchema, Json::parse(R"({"type": "object", "properties": {"query": {"type": "string"}}, "required": ["query"]})"));
    EXPECT_FALSE(tool.terminal);
    ToolRegistry registry;
    // With no tool set behind the tool, the policy placed on the context below decides what it may
    // do.
    registry.add(tool, nullptr);
    ToolRunContext context = ToolRunContext::init(CancelToken::create());
    context.policy = c.policy;
    const qsizetype logBefore = test::capturedLog().size();
    const ToolResult result = test::awaitTask(registry.invoke("t", Json{{"query", "q"}}, context));
    // Comparing the text form lets successes and errors go through one check, hint included.
    EXPECT_EQ(toolResultText(result), toolResultText(c.expected)) << c.name;
    const QString logged = test::capturedLog().mid(logBefore);
    if (!c.logLine.isEmpty()) EXPECT_TRUE(logged.contains(c.logLine)) << c.name << "\n" << logged.toStdString();
    // This covers the runtime_error text and also the refusal message "That file holds secrets.",
    // which reaches the model as the answer but must stay out of the log.
    EXPECT_FALSE(logged.contains("secret")) << c.name;
  }
}

} // namespace
} // namespace corvane
