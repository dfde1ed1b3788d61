/*
 * Checks that ToolRegistry turns a call by name into a checked handler run, and that
 * resolveToolSets gathers the tools of the sets able to serve. invoke finds the tool, repairs and
 * validates the arguments, gives the handler a context fitted to the tool's set, and turns
 * exceptions into ToolErrors. The fakes record what reached the handler, so the tests can compare
 * it with what was passed in. Log output goes to one file for the whole run, which the tests read
 * back to check both what is written and what is kept out.
 */
#include "ai/providers/tools/tool_registry.h"

#include "app/log/log.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

using Json = nlohmann::json;

// Every line the tests write goes to one file, opened before the first line and read back after
// a flush.
QString logPath() {
  // Both statics are set up on the first call only, so later calls return the same path without
  // opening the sink again. The directory is removed when its static is destroyed at exit.
  static QTemporaryDir dir;
  static const bool opened = Log::openSink(dir.filePath("test.log"));
  EXPECT_TRUE(opened);
  return dir.filePath("test.log");
}

// This global forces that first call before a test body can write a line.
[[maybe_unused]] const QString kLogOpened = logPath();

// Returns everything logged since the sink was opened, not just the lines of the current test.
// Without the flush, lines still buffered could be absent from the file.
QString logText() {
  Log::flush();
  QFile file(logPath());
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromUtf8(file.readAll());
}

// "limit" has a maximum but no minimum, and "query" is the only required argument.
const Json kSchema = Json::parse(R"({"type": "object", "properties": {"query": {"type": "string"},
  "limit": {"type": "integer", "maximum": 5}}, "required": ["query"]})");

// A tool set whose answers are set through public fields. By default it is ready and offers no
// tools; a test changes the fields before handing the set over.
class FakeToolSet : public ToolSet {
 public:
  QString setName = QStringLiteral("articles");
  ToolSetReadiness readiness{true, {}};
  bool throwsOnPrepare = false;
  QList<ModelTool> offered;

  QString name() const override { return setName; }
  QCoro::Task<ToolSetReadiness> prepare(ToolRunContext) override {
    // The co_return below makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it.
    if (throwsOnPrepare) throw std::runtime_error("secret-prepare-text");
    co_return readiness;
  }
  QCoro::Task<QList<ModelTool>> tools(ToolRunContext) override { co_return offered; }
  // Grants egress but not localFiles, so a handler that asks for localFiles under this set is
  // refused.
  SandboxPolicy policy() const override { return SandboxPolicy{.egress = true, .egressHosts = {"host.example"}}; }
  qint64 readLimit() const override { return 60; }
  bool servesModel(const std::optional<RecommendedModel>&) const override { return true; }
};

// A tool that records what it was called with and then does what `behaviour` says.
ModelTool recordingTool(const QString& name, std::function<void(const ToolRunContext&)> behaviour,
                        std::shared_ptr<Json> received, std::shared_ptr<ToolRunContext> seen) {
  // The recorders are shared pointers held by the handler, so copies of the tool write to the same
  // objects the test reads. An empty behaviour is fine only for tools that are not invoked,
  // because calling an empty std::function throws.
  return ModelTool{name, QStringLiteral("A tool."), kSchema, false,
                   [behaviour, received, seen](Json arguments, ToolRunContext context) -> QCoro::Task<ToolResult> {
                     *received = arguments;
                     *seen = context;
                     // Runs after the recording, so the arguments and context are captured even
                     // when the behaviour throws.
                     behaviour(context);
                     co_return ToolSuccess{Json{{"ok", true}}, {}};
                   }};
}

struct InvokeCase {
  std::string name;
  QString tool;
  Json arguments;
  std::function<void(const ToolRunContext&)> behaviour;
  std::optional<ToolError> error;  // none: success
  QString logLine;
};

TEST(ToolRegistryTest, EveryRefusalAndFailureIsAToolError) {
  const auto none = [](const ToolRunContext&) {};
  // Json("[1, 2]") is a JSON string, so its text is parsed first and then refused for being a
  // list. The budget row charges 61 against the set's limit of 60. The rows for "fetch" show how a
  // tool without a set is logged, with provider=none.
  const std::vector<InvokeCase> cases{
      {"unknown name lists the tools in order", "nope", Json::object(), none,
       ToolError{"There is no tool named \"nope\". The tools are: search, fetch.", std::nullopt}, {}},
      {"arguments that are no object", "search", Json("[1, 2]"), none,
       ToolError{"The arguments are not a JSON object.", "Send the arguments as one flat JSON object."}, {}},
      {"arguments of the wrong type", "search", Json{{"query", 3}}, none,
       ToolError{"The argument \"query\" must be text.", std::nullopt}, {}},
      {"budget used up", "search", Json{{"query", "q"}},
       [](const ToolRunContext& context) { context.chargeRead(61); },
       ToolError{"This run has used up what it may read from this source.", "Answer with what you have."},
       "[tool] budget used up name=search provider=articles budget=60"},
      {"capability refused", "search", Json{{"query", "q"}},
       [](const ToolRunContext& context) { requireCapability(context.policy.localFiles, "localFiles"); },
       ToolError{"The tool search is not allowed to do that.", std::nullopt},
       "[tool] refused name=search provider=articles capability=localFiles"},
      {"capability refused for a tool of no set", "fetch", Json{{"query", "q"}},
       [](const ToolRunContext&) { requireCapability(false, "egress"); },
       ToolError{"The tool fetch is not allowed to do that.", std::nullopt},
       "[tool] refused name=fetch provider=none capability=egress"},
      {"any other failure", "search", Json{{"query", "q"}},
       [](const ToolRunContext&) { throw std::runtime_error("secret-tool-text"); },
       ToolError{"The tool search failed.", "Try different arguments, or answer without it."}, "[tool] failed name=search kind="},
  };
  for (const InvokeCase& row : cases) {
    SCOPED_TRACE(row.name);
    auto received = std::make_shared<Json>();
    auto seen = std::make_shared<ToolRunContext>();
    ToolRegistry registry;
    // Both tools share one pair of recorders, and the sets differ: "search" belongs to a
    // FakeToolSet named "articles", "fetch" to none.
    registry.add(recordingTool("search", row.behaviour, received, seen), std::make_shared<FakeToolSet>());
    registry.add(recordingTool("fetch", row.behaviour, received, seen), nullptr);
    const ToolResult result =
        test::awaitTask(registry.invoke(row.tool, row.arguments, ToolRunContext::init(CancelToken::create())));
    if (row.error) {
      ASSERT_TRUE(std::holds_alternative<ToolError>(result));
      EXPECT_EQ(std::get<ToolError>(result), *row.error);
    } else {
      EXPECT_TRUE(std::holds_alternative<ToolSuccess>(result));
    }
    if (!row.logLine.isEmpty()) EXPECT_TRUE(logText().contains(row.logLine)) << logText().toStdString();
  }
  // The exception text must show up neither in the log nor in the answer, which has a fixed
  // wording; the log gives only its kind.
  EXPECT_FALSE(logText().contains("secret-tool-text"));
}

TEST(ToolRegistryTest, HandlerGetsRepairedCheckedArgumentsAndItsSetsContext) {
  auto received = std::make_shared<Json>();
  auto seen = std::make_shared<ToolRunContext>();
  ToolRegistry registry;
  registry.add(recordingTool("search", [](const ToolRunContext& context) { context.chargeRead(7); }, received, seen),
               std::make_shared<FakeToolSet>());
  const ToolRunContext run = ToolRunContext::init(CancelToken::create());
  // The arguments arrive as text with a bare key, a comment and a missing comma. After repair the
  // validation lowers "limit" from 9 to its maximum of 5 and drops the undeclared "extra".
  const ToolResult result =
      test::awaitTask(registry.invoke("search", Json("{query: \"q\" // bare\n \"limit\": 9, \"extra\": 1}"), run));
  ASSERT_TRUE(std::holds_alternative<ToolSuccess>(result));
  EXPECT_EQ(*received, (Json{{"query", "q"}, {"limit", 5}}));
  // Policy, budget name and limit come from the tool's set, as the run itself was given none of
  // them.
  EXPECT_TRUE(seen->policy.egress);
  EXPECT_EQ(seen->budgetName, "articles");
  EXPECT_EQ(seen->budgetLimit, 60);
  // The handler works on a changed copy of the run's context that still shares its state:
  // "touched" is the same object, and the 7 charged in the handler show in the run's usage. The
  // set's policy stays with the copy, so it does not leak into the run.
  EXPECT_EQ(seen->touched, run.touched);
  EXPECT_EQ(run.usage("articles"), 7);
  EXPECT_FALSE(run.policy.egress);
}

TEST(ToolRegistryTest, LaterToolOfTheSameNameWinsInItsPlace) {
  auto received = std::make_shared<Json>();
  auto seen = std::make_shared<ToolRunContext>();
  ToolRegistry registry;
  // The empty behaviours are enough here because no tool is invoked.
  registry.add(recordingTool("a", {}, received, seen), nullptr);
  registry.add(recordingTool("b", {}, received, seen), nullptr);
  ModelTool replacement = recordingTool("a", {}, received, seen);
  replacement.description = QStringLiteral("Second.");
  registry.add(replacement, nullptr);
  // The replacement takes over the old entry instead of being appended, so the order stays a, b
  // and the name is listed once.
  EXPECT_EQ(registry.toolNames(), (QStringList{"a", "b"}));
  EXPECT_EQ(registry.find("a")->description, "Second.");
}

TEST(ToolRegistryTest, ToolSetsThatCannotServeAreLeftOutWithTheirReasons) {
  auto received = std::make_shared<Json>();
  auto seen = std::make_shared<ToolRunContext>();
  // Captures the recorders by reference, which holds because the lambda is used only inside this
  // test.
  const auto set = [&](QString name, QStringList tools) {
    auto toolSet = std::make_shared<FakeToolSet>();
    toolSet->setName = name;
    for (const QString& tool : tools) toolSet->offered.append(recordingTool(tool, {}, received, seen));
    return toolSet;
  };
  auto unusable = set("unusable", {"u"});
  auto failing = set("failing", {"f"});
  failing->throwsOnPrepare = true;
  auto offline = set("offline", {"o"});
  offline->readiness = {false, "offline"};
  // The sets that drop out stand between two good ones, so the result also shows that a failure
  // does not stop the sets after it and that the order is kept.
  const QList<std::shared_ptr<ToolSet>> sets{set("first", {"a", "b"}), unusable, failing, offline, set("last", {"c"})};
  // The predicate decides which sets may serve; a set it turns down is reported with the reason
  // "model".
  const ResolvedTools resolved = test::awaitTask(resolveToolSets(
      sets, ToolRunContext::init(CancelToken::create()), [](const ToolSet& s) { return s.name() != "unusable"; }));
  QStringList names;
  for (const ModelTool& tool : resolved.tools) names.append(tool.name);
  EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
  // The tool list and the registry must agree in names and order, since one is offered to the
  // model and the other answers its calls.
  EXPECT_EQ(resolved.registry.toolNames(), names);
  // An exception in prepare is reported as "failed", while a set that says it is not ready passes
  // on its own reason, here "offline".
  EXPECT_EQ(resolved.unavailable,
            (QMap<QString, QString>{{"unusable", "model"}, {"failing", "failed"}, {"offline", "offline"}}));
  EXPECT_TRUE(logText().contains("[agent] provider failed to prepare provider=failing kind="));
  EXPECT_FALSE(logText().contains("secret-prepare-text"));
}

} // namespace
} // namespace corvane
