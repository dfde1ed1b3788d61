#include "ai/providers/tools/tool_registry.h"
#include "analysis/engine/tools/expansion_context.h"
#include "analysis/engine/tools/map_rules.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

json node(const std::string& key, const std::string& title, json evidence = json::array(), const std::string& kind = "") {
  json item = {{"key", key}, {"title", title}, {"evidence", std::move(evidence)}};
  if (!kind.empty()) item["kind"] = kind;
  return item;
}

json validNodes(int count) {
  json nodes = json::array();
  for (int i = 1; i <= count; ++i) nodes.push_back(node("layer.part" + std::to_string(i), "Part " + std::to_string(i)));
  return nodes;
}

// A request over a project with no folder: the map tools need nothing from the disk.
struct MapToolsHarness {
  MapToolsHarness(int level, QString kind, QSet<QString> knownKeys = {}, QStringList shown = {}) {
    auto project = AnalysisProject::defaults();
    ExpansionTarget target{"root", kind, level, "Corvane — Architecture"};
    context = std::make_shared<ExpansionContext>(project, target, result, knownKeys, std::nullopt);
    run = ToolRunContext::init(CancelToken::create());
    run.touched->add(shown);
    resolved = test::awaitTask(resolveToolSets({context}, run, [](const ToolSet&) { return true; }));
  }

  json call(const QString& tool, json arguments) {
    return json::parse(toolResultText(test::awaitTask(resolved.registry.invoke(tool, std::move(arguments), run))).toStdString());
  }

  std::shared_ptr<ExpansionResult> result = ExpansionResult::init();
  std::shared_ptr<ExpansionContext> context;
  ToolRunContext run;
  ResolvedTools resolved;
};

const char* kFixHint = "Fix these and call map_add_nodes again with all the nodes.";

json refused(const QStringList& problems, const std::string& hint = kFixHint) {
  return {{"error", ("The nodes were not accepted:\n- " + problems.join("\n- ")).toStdString()}, {"hint", hint}};
}

TEST(MapTools, EachCallAnswersAndLeavesTheResultAsTheTableSays) {
  MapToolsHarness request(0, "system", {"layer.known"}, {"lib/a.txt", "src/app.ts"});
  ASSERT_EQ(request.resolved.registry.toolNames(), QStringList({"code_manifest", "code_list_directory", "code_read_file",
                                                                "code_search", "map_add_nodes", "map_declare_leaf"}));
  const std::string key81(81, 'a');
  struct Step {
    const char* name;
    const char* tool;
    json arguments;
    json answer;
    QStringList children;  // keys after the call
    QString leaf;          // "" for none
  };
  // Twenty problems: the first eight are about keys and titles, the one unknown path comes last.
  json twenty = json::array();
  for (int i = 1; i <= 9; ++i) twenty.push_back(node("Bad" + std::to_string(i), ""));
  twenty.push_back(node("Bad10", "Part", {"nowhere"}));
  QStringList twentyProblems;
  for (int i = 1; i <= 4; ++i)
    twentyProblems << QStringLiteral("badKey: node %1 has key \"Bad%1\"; use lower-case dotted words such as \"layer.storage.sessions\".").arg(i)
                   << QStringLiteral("badTitle: node %1 needs a title of 1 to 80 characters.").arg(i);
  const std::vector<Step> steps = {
      {"empty list", "map_add_nodes", {{"nodes", json::array()}}, refused({"\"nodes\" must be a non-empty list of nodes."}), {}, {}},
      {"twelve", "map_add_nodes", {{"nodes", validNodes(12)}}, {{"accepted", 12}},
       {"layer.part1", "layer.part2", "layer.part3", "layer.part4", "layer.part5", "layer.part6", "layer.part7", "layer.part8",
        "layer.part9", "layer.part10", "layer.part11", "layer.part12"},
       {}},
      {"thirteen keep the twelve", "map_add_nodes", {{"nodes", validNodes(13)}}, refused({"tooMany: 13 nodes; send at most 12."}),
       {"layer.part1", "layer.part2", "layer.part3", "layer.part4", "layer.part5", "layer.part6", "layer.part7", "layer.part8",
        "layer.part9", "layer.part10", "layer.part11", "layer.part12"},
       {}},
      {"keys", "map_add_nodes",
       {{"nodes",
         {node(key81, "A"), node("Module.chat", "B"), node("module..chat", "C"), node("", "D"), node("layer.storage_2.sessions", "E"),
          node("layer.known", "F"), node("layer.twice", "G"), node("layer.twice", "H")}}},
       refused({QString::fromStdString("badKey: node 1 has key \"" + key81 + "\"; use lower-case dotted words such as \"layer.storage.sessions\"."),
                "badKey: node 2 has key \"Module.chat\"; use lower-case dotted words such as \"layer.storage.sessions\".",
                "badKey: node 3 has key \"module..chat\"; use lower-case dotted words such as \"layer.storage.sessions\".",
                "badKey: node 4 has key \"\"; use lower-case dotted words such as \"layer.storage.sessions\".",
                "duplicateKey: node 6 reuses the key \"layer.known\"; every key must be new.",
                "duplicateKey: node 8 reuses the key \"layer.twice\"; every key must be new."}),
       {"layer.part1", "layer.part2", "layer.part3", "layer.part4", "layer.part5", "layer.part6", "layer.part7", "layer.part8",
        "layer.part9", "layer.part10", "layer.part11", "layer.part12"},
       {}},
      {"leaf replaces children", "map_declare_leaf", {{"reason", "  Nothing beneath.  "}}, {{"leaf", true}}, {}, "Nothing beneath."},
      {"blank reason keeps the leaf", "map_declare_leaf", {{"reason", "   "}},
       {{"error", "Give a reason."}, {"hint", "Say in one sentence why nothing meaningful is beneath this node."}}, {}, "Nothing beneath."},
      {"kinds and titles", "map_add_nodes",
       {{"nodes",
         {node("layer.a", "Sessions", json::array(), "layer"), node("layer.b", "Version 2.5 notes", json::array(), ""),
          node("layer.c", "Store", json::array(), "module"), node("layer.d", "settings.json"), node("layer.e", "src/app"),
          node("layer.f", "Node.js"), node("layer.g", "e.g."), node("layer.h", "   "), node("layer.i", std::string(81, 't')),
          json("text")}}},
       refused({"invalidKind: node 3 has kind \"module\"; children of a system are \"layer\".",
                "titleIsPath: node 4 is titled \"settings.json\", a file, folder or dotted name. Name the thing in the project's own words and put the file in \"evidence\".",
                "titleIsPath: node 5 is titled \"src/app\", a file, folder or dotted name. Name the thing in the project's own words and put the file in \"evidence\".",
                "titleIsPath: node 6 is titled \"Node.js\", a file, folder or dotted name. Name the thing in the project's own words and put the file in \"evidence\".",
                "titleIsPath: node 7 is titled \"e.g.\", a file, folder or dotted name. Name the thing in the project's own words and put the file in \"evidence\".",
                "badTitle: node 8 needs a title of 1 to 80 characters.", "badTitle: node 9 needs a title of 1 to 80 characters.",
                "node 10: not an object."}),
       {}, "Nothing beneath."},
      {"twenty problems list eight and cite", "map_add_nodes", {{"nodes", twenty}},
       refused(twentyProblems, std::string(kFixHint) + " Paths you may cite include: lib/a.txt, src/app.ts."), {}, "Nothing beneath."},
      {"evidence normalised", "map_add_nodes",
       {{"nodes", {node("layer.one", "One", {"./lib/a.txt:12-40", nullptr, "  "}), node("layer.two", "Two", {"src\\app.ts:3", "./src/app.ts/"})}}},
       {{"accepted", 2}}, {"layer.one", "layer.two"}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const json answer = request.call(step.tool, step.arguments);
    EXPECT_EQ(answer, step.answer) << answer.dump();
    QStringList keys;
    for (const ProposedChild& child : request.result->children()) keys << child.key;
    EXPECT_EQ(keys, step.children);
    EXPECT_EQ(request.result->leafReason().value_or(QString()), step.leaf);
  }
  const ProposedChild& first = request.result->children().front();
  EXPECT_EQ(first, (ProposedChild{"layer.one", "layer", "One", "", {"lib/a.txt"}}));
  EXPECT_EQ(request.result->children().back().evidence, QStringList({"src/app.ts", "src/app.ts"}));
}

TEST(MapTools, TheLastLevelRefusesEveryNodeAndUnitsMustCiteFiles) {
  MapToolsHarness last(3, "unit");
  EXPECT_EQ(last.call("map_add_nodes", {{"nodes", validNodes(13)}}),
            refused({"invalidKind: a unit has no children; call map_declare_leaf."}));
  MapToolsHarness units(2, "module", {}, {"src/app.ts"});
  EXPECT_EQ(units.call("map_add_nodes", {{"nodes", {node("unit.a", "Loader"), node("unit.b", "Saver", {"src/app.ts"})}}}),
            refused({"noEvidence: node 1 is a unit and must cite at least one file in \"evidence\"."}));
  EXPECT_EQ(units.call("map_add_nodes", {{"nodes", {node("unit.b", "Saver", {"src/app.ts"})}}}), json({{"accepted", 1}}));
  EXPECT_EQ(units.result->children().front().kind, "unit");
}

TEST(MapTools, TheCitablePathsHintListsThirtyInOrderOnlyForUnknownEvidence) {
  QStringList shown;
  for (int i = 40; i >= 1; --i) shown << QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0'));
  MapToolsHarness request(0, "system", {}, shown);
  QStringList firstThirty;
  for (int i = 1; i <= 30; ++i) firstThirty << QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0'));
  const json cited = request.call("map_add_nodes", {{"nodes", {node("layer.a", "A", {"elsewhere"})}}});
  EXPECT_EQ(cited["hint"], (QString::fromUtf8(kFixHint) + " Paths you may cite include: " + firstThirty.join(", ") + ".").toStdString());
  const json other = request.call("map_add_nodes", {{"nodes", {node("Bad", "A")}}});
  EXPECT_EQ(other["hint"], kFixHint);
  MapToolsHarness nothingShown(0, "system");
  EXPECT_EQ(nothingShown.call("map_add_nodes", {{"nodes", {node("layer.a", "A", {"elsewhere"})}}})["hint"], kFixHint);
}

TEST(MapTools, WithoutAResultOnlyTheCodeToolsAreOfferedAndWritingIsRefused) {
  auto project = AnalysisProject::defaults();
  auto context = std::make_shared<ExpansionContext>(project, ExpansionTarget{"root", "system"},
                                                    nullptr, QSet<QString>{}, std::nullopt);
  EXPECT_FALSE(context->policy().mapWrite);
  EXPECT_EQ(codebaseToolList(*context).size(), 4);
  // A map tool run under a policy without the grant refuses, whatever set it came from.
  MapToolsHarness writing(0, "system");
  ToolRegistry registry;
  registry.add(*writing.resolved.registry.find("map_declare_leaf"), context);
  const ToolResult denied = test::awaitTask(registry.invoke("map_declare_leaf", {{"reason", "none"}}, writing.run));
  EXPECT_EQ(std::get<ToolError>(denied).message, "The tool map_declare_leaf is not allowed to do that.");
  EXPECT_FALSE(writing.result->leafReason());
}

TEST(MapRules, KeysPathsAndTitles) {
  EXPECT_TRUE(isAnalysisKey("layer.storage_2.sessions"));
  EXPECT_TRUE(isAnalysisKey(QString(80, u'a')));
  for (const QString& bad : {QString(81, u'a'), QString("Module.chat"), QString("module..chat"), QString(""), QString("2layer"),
                             QString("layer."), QString(".layer")})
    EXPECT_FALSE(isAnalysisKey(bad)) << bad.toStdString();
  const std::vector<std::pair<QString, std::optional<QString>>> paths = {
      {"./lib/a.txt:12-40", "lib/a.txt"}, {"lib\\a.txt", "lib/a.txt"}, {"././src//", "src"}, {" a.ts:7 ", "a.ts"},
      {"a.ts:x", "a.ts:x"},               {"./", std::nullopt},        {"  ", std::nullopt}};
  for (const auto& [given, expected] : paths) EXPECT_EQ(normaliseEvidencePath(given), expected) << given.toStdString();
  for (const QString& path : {"settings.json", "src/app", "Node.js", "e.g.", "a\\b", "v2.x"}) EXPECT_TRUE(looksLikePath(path)) << path.toStdString();
  for (const QString& name : {"Version 2.5 notes", "Sessions", "2.5", "Input / output", "Dr. Who"})
    EXPECT_FALSE(looksLikePath(name)) << name.toStdString();
}

} // namespace
} // namespace corvane
