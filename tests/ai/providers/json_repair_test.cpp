#include "ai/providers/json/argument_readers.h"
#include "ai/providers/json/json_repair.h"
#include "ai/providers/tools/text_tool_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane {
namespace {

std::string nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"a\":";
  text += "1";
  return text + std::string(size_t(levels), '}');
}

struct BrokenOutput {
  std::string name;
  std::string text;
  std::optional<std::string> parsed;   // parseArgumentsObject's object as JSON text, or none
  std::optional<std::string> coerced;  // coerceToolArguments' with the names "path" and "depth"
  // The arguments of a <tool_call> block that holds the text as its "arguments", when they are
  // not the parsed object (or an empty one for none).
  std::optional<std::string> inBlock = std::nullopt;
};

std::vector<BrokenOutput> brokenOutputs() {
  const std::optional<std::string> none;
  return {
      {"address in a string stays", R"({"url": "https://a.example/x//y"})", R"({"url": "https://a.example/x//y"})",
       R"({"url": "https://a.example/x//y"})"},
      {"line comment before the closing brace", "{\"a\": 1 // the count\n}", R"({"a": 1})", R"({"a": 1})"},
      {"block comments", R"({/* lead */"a": /* mid */ 2})", R"({"a": 2})", R"({"a": 2})"},
      {"slash star slash does not close itself", R"({"a": 1 /*/ , "b": 2 */})", R"({"a": 1})", R"({"a": 1})"},
      {"slashes inside a string beside a comment", "{\"u\": \"http://x\" // the page\n}", R"({"u": "http://x"})",
       R"({"u": "http://x"})"},
      {"escaped quotes before a comment", R"({"a": "say \"hi\" // no"} // yes)", R"({"a": "say \"hi\" // no"})",
       R"({"a": "say \"hi\" // no"})", "{}"},  // in a block the comment swallows the closing brace
      {"known key with only its closing quote", R"({path": "src"})", none, R"({"path": "src"})"},
      {"bare known key with a string value", R"({path: "src", "depth": 2})", none, R"({"path": "src", "depth": 2})"},
      {"bare known key with a number stays invalid", R"({depth: 3})", none, none},
      {"bare unknown key stays invalid", R"({other: "x"})", none, none},
      {"missing commas between string lines", "{\"a\": \"x\"\n  \"b\": \"y\"\n\t\"c\": \"z\"}",
       R"({"a": "x", "b": "y", "c": "z"})", R"({"a": "x", "b": "y", "c": "z"})"},
      {"all repairs at once", "{\n  path: \"a\" // where\n  \"mode\": \"r\" /* how */\n}", none,
       R"({"path": "a", "mode": "r"})"},
      {"fenced", "```json\n{\"a\": 1}\n```", none, none, R"({"a": 1})"},  // a block drops its fence marks
      {"trailing garbage", R"({"a": 1} thanks!)", none, none},
      {"unclosed object", R"({"a": 1)", none, none},
      {"unclosed string", R"({"a": "x)", none, none},
      {"a list", R"([1, 2])", none, none},
      {"a list once repaired", "[\"a\"\n\"b\"]", none, none},
      {"a string", R"("text")", none, none},
      {"blanks", " \n\t ", "{}", "{}"},
      {"empty", "", "{}", "{}"},
      {"unterminated block comment after the object", R"({"a": 1} /* rest)", R"({"a": 1})", R"({"a": 1})", "{}"},
      {"unterminated block comment inside the object", R"({"a": 1 /* }")", none, none},
      {"256 levels", nested(256), nested(256), nested(256), "{}"},  // one more level in a block
      {"300 levels", nested(300), none, none},
      {"100000 levels", nested(100000), none, none},
  };
}

TEST(JsonRepairTest, BrokenModelOutputsThroughBothReaders) {
  const std::vector<std::string> names{"path", "depth"};
  for (const BrokenOutput& row : brokenOutputs()) {
    SCOPED_TRACE(row.name);
    const auto expect = [](const std::optional<std::string>& json) {
      return json ? std::optional(nlohmann::json::parse(*json)) : std::nullopt;
    };
    EXPECT_EQ(parseArgumentsObject(row.text), expect(row.parsed));
    EXPECT_EQ(coerceToolArguments(nlohmann::json(row.text), names), expect(row.coerced));
    const TextToolCalls block = parseTextToolCalls(
        QString::fromStdString("Reading. <tool_call>{\"name\": \"t\", \"arguments\": " + row.text + "}</tool_call>"));
    EXPECT_EQ(block.text, "Reading.");
    ASSERT_EQ(block.calls.size(), 1);
    EXPECT_EQ(block.calls[0].toolName, "t");
    EXPECT_EQ(block.calls[0].arguments.dump(),
              nlohmann::ordered_json::parse(row.inBlock.value_or(row.parsed.value_or("{}"))).dump());
  }
}

TEST(JsonRepairTest, CoercionTakesObjectsAsTheyAreAndRefusesOtherValues) {
  const nlohmann::json object = {{"path", "x"}, {"n", 2}};
  EXPECT_EQ(coerceToolArguments(object, {}), object);
  EXPECT_EQ(coerceToolArguments(nlohmann::json::array({1}), {"path"}), std::nullopt);
  EXPECT_EQ(coerceToolArguments(nlohmann::json(3), {"path"}), std::nullopt);
  EXPECT_EQ(coerceToolArguments(nlohmann::json(), {"path"}), std::nullopt);
}

TEST(JsonRepairTest, RepairsLeaveWhatTheyDoNotMend) {
  // A line comment keeps its line feed; a trailing one drops the rest.
  EXPECT_EQ(stripJsonComments("a // b\nc // d"), "a \nc ");
  EXPECT_EQ(stripJsonComments(R"("a // b" /* c */ "d")"), R"("a // b"  "d")");
  EXPECT_EQ(stripJsonComments("a /"), "a /");
  // Quoted keys, unknown keys and bare keys of non-string values stay; without names nothing changes.
  EXPECT_EQ(quoteKnownKeys(R"({"path": "a", path2: "b", depth: {}})", {"path", "depth"}),
            R"({"path": "a", path2: "b", depth: {}})");
  EXPECT_EQ(quoteKnownKeys(R"({path: "a"})", {}), R"({path: "a"})");
  EXPECT_EQ(quoteKnownKeys(R"({ long: "a",  path  : "b"})", {"path", "long"}), R"({ "long": "a",  "path"  : "b"})");
  // A comma goes only after a string that ends its line and before one that begins the next.
  EXPECT_EQ(insertMissingCommas("\"a\" \n \"b\"\n1\n\"c\""), "\"a\", \n \"b\"\n1\n\"c\"");
  EXPECT_EQ(insertMissingCommas("\"a\\\"\n\"b\""), "\"a\\\"\n\"b\"");
}

} // namespace
} // namespace corvane
