/*
 * Checks the protocol that carries tool calls inside plain reply text, for models driven without a
 * native call format. textProtocolPrompt describes the block and the tools, renderToolCallsAsText
 * writes calls as blocks, and parseTextToolCalls takes a finished reply apart into calls and
 * remaining text. VisibleTextFilter works on the same tag while a reply is still arriving in
 * pieces, so it has to keep state between pushes.
 */
#include "ai/providers/tools/text_tool_protocol.h"
#include "ai/providers/tools/visible_text_filter.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// Leaves the tool non-terminal and without a handler, because the prompt is built from the name,
// description and schema alone.
ModelTool tool(QString name, QString description, const char* schema) {
  return ModelTool{std::move(name), std::move(description), nlohmann::json::parse(schema), false, {}};
}

TEST(TextToolProtocolTest, PromptTeachesTheBlockAndListsEveryTool) {
  const QList<ModelTool> tools{
      tool("code_search", "Searches the code.",
           R"({"type": "object", "properties": {"query": {"type": "string", "description": "what to find"},
               "limit": {"type": "integer"}, "any": {}}, "required": ["query"]})"),
      tool("code_manifest", "Lists the project.  \n", R"({"type": "object"})"),
  };
  // nlohmann::json sorts object keys, so the parameters come out as any, limit, query and not in
  // schema order. The untyped "any" is shown as a string, and the trailing spaces and newline of
  // the second description are trimmed.
  EXPECT_EQ(textProtocolPrompt(tools),
            "You can call tools. To call one, write this block, with the tool's name and\n"
            "a flat JSON object of arguments:\n"
            "<tool_call>{\"name\": \"TOOL_NAME\", \"arguments\": {\"param\": \"value\"}}</tool_call>\n"
            "Write at most one short sentence before the block. Write several blocks to\n"
            "make several calls. The result comes back in the next user message as\n"
            "\"Result of TOOL_NAME:\". When you have what you need, answer in plain text\n"
            "with no <tool_call> block.\n"
            "\n"
            "Tools:\n"
            "- code_search(any: string; limit: integer; query: string, required - what to find): Searches the code.\n"
            "- code_manifest(): Lists the project.");
  EXPECT_TRUE(textProtocolPrompt({}).endsWith("with no <tool_call> block.\n\nTools:"));
}

TEST(TextToolProtocolTest, CallsAreRenderedAsBlocksAfterTheText) {
  // Json is ordered_json here, which keeps insertion order: "q" is rendered before "n", where a
  // sorting type would swap them.
  const QList<ToolCall> calls{{"call_0", "a", Json{{"q", "x"}, {"n", 2}}, std::nullopt}, {"call_1", "b", Json::object(), std::nullopt}};
  EXPECT_EQ(renderToolCallsAsText("Looking.", calls),
            "Looking.\n<tool_call>{\"name\":\"a\",\"arguments\":{\"q\":\"x\",\"n\":2}}</tool_call>\n"
            "<tool_call>{\"name\":\"b\",\"arguments\":{}}</tool_call>");
  // Without text there is no leading newline; the newline only separates parts that exist.
  EXPECT_EQ(renderToolCallsAsText("", {calls[1]}), "<tool_call>{\"name\":\"b\",\"arguments\":{}}</tool_call>");
}

struct ReplyCase {
  std::string name;
  QString reply;
  QList<ToolCall> calls;
  QString text;
};

TEST(TextToolProtocolTest, BlocksAreReadFromReplies) {
  // Blocks are cut out and the rest is trimmed at its ends only, so "First. ", " then " and " end
  // " join to "First.  then  end" with the inner double spaces kept. The arguments may sit under
  // "arguments", "parameters" or "args". Raw arguments are set when they came as a string or could
  // not be read; in the garbage row they start after the opening quote and run to the end of the
  // block.
  const std::vector<ReplyCase> cases{
      {"no block keeps the text exactly", "  plain answer \n", {}, "  plain answer \n"},
      {"two blocks and the text around them",
       "First. <tool_call>{\"name\": \"a\", \"arguments\": {\"q\": 1}}</tool_call> then "
       "<tool_call>{\"name\": \"b\", \"parameters\": {\"r\": true}}</tool_call> end ",
       {{"call_0", "a", Json{{"q", 1}}, std::nullopt}, {"call_1", "b", Json{{"r", true}}, std::nullopt}},
       "First.  then  end"},
      {"an unclosed block runs to the end", "<tool_call>{\"name\": \"a\", \"args\": {\"q\": 1}}",
       {{"call_0", "a", Json{{"q", 1}}, std::nullopt}}, ""},
      {"a block without a name uses up no number",
       "<tool_call>{\"arguments\": {}}</tool_call><tool_call>{\"name\": \"b\"}</tool_call>",
       {{"call_0", "b", Json::object(), std::nullopt}}, ""},
      {"a block in a json fence", "<tool_call>\n```json\n{\"name\": \"a\", \"arguments\": {\"q\": \"x\"}}\n```\n</tool_call>",
       {{"call_0", "a", Json{{"q", "x"}}, std::nullopt}}, ""},
      {"arguments as a text are read and kept raw",
       R"(<tool_call>{"name": "a", "arguments": "{\"q\": \"x\" // c\n}"}</tool_call>)",
       {{"call_0", "a", Json{{"q", "x"}}, QString("{\"q\": \"x\" // c\n}")}}, ""},
      {"garbage that no repair fixes still names the call",
       R"(<tool_call>{"name": "a", "arguments": "q=1" oops}</tool_call>)",
       {{"call_0", "a", Json::object(), QString("q=1\" oops}")}}, ""},
      {"garbage without a quoted name gives no call", R"(<tool_call>{name: a}</tool_call> Done.)", {}, "Done."},
      {"no brace gives no call", "<tool_call>call a</tool_call>", {}, ""},
      {"a repaired block", "<tool_call>{\"name\": \"a\" // the tool\n \"arguments\": {\"p\": \"x\"\n\"q\": \"y\"}}</tool_call>",
       {{"call_0", "a", Json{{"p", "x"}, {"q", "y"}}, std::nullopt}}, ""},
  };
  for (const ReplyCase& row : cases) {
    SCOPED_TRACE(row.name);
    const TextToolCalls parsed = parseTextToolCalls(row.reply);
    EXPECT_EQ(parsed.text, row.text);
    // A size mismatch must stop the test here, since the loop indexes both lists.
    ASSERT_EQ(parsed.calls.size(), row.calls.size());
    for (qsizetype i = 0; i < row.calls.size(); ++i) {
      EXPECT_EQ(parsed.calls[i].callId, row.calls[i].callId);
      EXPECT_EQ(parsed.calls[i].toolName, row.calls[i].toolName);
      // The dumped text also tells 1 from 1.0, which compare equal as JSON values.
      EXPECT_EQ(parsed.calls[i].arguments.dump(), row.calls[i].arguments.dump());
      EXPECT_EQ(parsed.calls[i].rawArguments, row.calls[i].rawArguments);
    }
  }
}

TEST(TextToolProtocolTest, FilterHidesTheTagAndWhatFollows) {
  VisibleTextFilter filter;
  // "<tool" could be the start of the tag, so it is held back while the text before it is
  // released.
  EXPECT_EQ(filter.push("Let me look <tool"), "Let me look ");
  EXPECT_EQ(filter.push("_call>{\"name\""), "");
  // Hiding does not end at the closing tag: " more" stays hidden too.
  EXPECT_EQ(filter.push("}</tool_call> more"), "");
  EXPECT_EQ(filter.flush(), "");

  VisibleTextFilter lone;
  EXPECT_EQ(lone.push("a <"), "a ");
  // The held "<" followed by "b" can no longer become the tag, so it is released in front of the
  // new text, and "<to" is held in its place.
  EXPECT_EQ(lone.push("b <to"), "<b ");
  EXPECT_EQ(lone.push("o"), "");  // "<too" may still become the tag
  EXPECT_EQ(lone.push("x"), "<toox");
  EXPECT_EQ(lone.push(" x <"), " x ");
  // The flush hands over the held "<", as no further piece can complete a tag, and empties the
  // filter, so a second flush gives nothing.
  EXPECT_EQ(lone.flush(), "<");
  EXPECT_EQ(lone.flush(), "");
}

} // namespace
} // namespace corvane
