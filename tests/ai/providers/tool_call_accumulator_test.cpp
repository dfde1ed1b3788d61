/*
 * Checks how streamed fragments are put together into whole tool calls and thinking blocks. A
 * named fragment opens an entry, later fragments with the same index extend it, and calls() and
 * thinkingBlocks() read the two kinds out separately. Arguments are parsed from the joined text,
 * because a single piece need not be valid JSON.
 */
#include "ai/providers/tools/tool_call_accumulator.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A name marks the start of an entry, so leaving it out makes a continuation. Index -1 stands for
// a fragment that came without an index.
ToolCallFragment fragment(int index, QString arguments, std::optional<QString> name = std::nullopt,
                          std::optional<QString> id = std::nullopt) {
  return ToolCallFragment{std::move(arguments), std::move(id), index, std::move(name)};
}

TEST(ToolCallAccumulatorTest, IndexedFragmentsJoinTheirCall) {
  ToolCallAccumulator accumulator;
  accumulator.add(fragment(0, "{\"qu", "search", "call_abc"));
  accumulator.add(fragment(2, "{\"x\": 1}"));  // no call named for index 2 yet: dropped
  accumulator.add(fragment(1, "", "fetch"));
  accumulator.add(fragment(0, "ery\": \"a"));
  accumulator.add(fragment(1, "{\"id\": 7}"));
  // The pieces of call 0 join to {"query": "a\"b"}, with the escape arriving in the last one. The
  // id given here comes too late: the first id, "call_abc", is kept.
  accumulator.add(fragment(0, "\\\"b\"}", std::nullopt, "later-id"));
  const QList<ToolCall> calls = accumulator.calls();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].callId, "call_abc");
  EXPECT_EQ(calls[0].toolName, "search");
  EXPECT_EQ(calls[0].arguments, (nlohmann::ordered_json{{"query", "a\"b"}}));
  EXPECT_EQ(calls[0].rawArguments, "{\"query\": \"a\\\"b\"}");
  // No fragment of this call brought an id, so one is made up.
  EXPECT_EQ(calls[1].callId, "call_1");
  EXPECT_EQ(calls[1].arguments, (nlohmann::ordered_json{{"id", 7}}));
  EXPECT_TRUE(accumulator.thinkingBlocks().isEmpty());
}

TEST(ToolCallAccumulatorTest, ThinkingBlocksKeepTheirSignatureApartFromCalls) {
  ToolCallAccumulator accumulator;
  // The names "#thinking" and "#redacted_thinking" open thinking blocks instead of calls. For
  // these the id field carries the signature, which may arrive after the text.
  accumulator.add(fragment(0, "Let me ", "#thinking"));
  accumulator.add(fragment(0, "think."));
  accumulator.add(fragment(0, "", std::nullopt, "sig-1"));
  accumulator.add(fragment(1, "opaque", "#redacted_thinking"));
  accumulator.add(fragment(2, "{\"q\": ", "search", "toolu_1"));
  accumulator.add(fragment(2, "1}"));
  accumulator.add(fragment(3, "not json", "fetch", "toolu_2"));
  const QList<ThinkingBlock> blocks = accumulator.thinkingBlocks();
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_EQ(blocks[0], (ThinkingBlock{"Let me think.", "sig-1", false, {}}));
  // A redacted block keeps its content in the data field and leaves text and signature empty.
  EXPECT_EQ(blocks[1], (ThinkingBlock{{}, {}, true, "opaque"}));
  const QList<ToolCall> calls = accumulator.calls();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].callId, "toolu_1");
  EXPECT_EQ(calls[0].arguments, (nlohmann::ordered_json{{"q", 1}}));
  // Text that is not JSON gives an empty object, while the raw arguments keep what was sent.
  EXPECT_EQ(calls[1].arguments, nlohmann::ordered_json::object());
  EXPECT_EQ(calls[1].rawArguments, "not json");
}

TEST(ToolCallAccumulatorTest, UnindexedCallsArriveWholeAndNumberedByPosition) {
  ToolCallAccumulator accumulator;
  accumulator.add(fragment(-1, "{\"stray\": 1}"));  // nothing to continue: dropped
  accumulator.add(fragment(-1, "{\"a\": 1}", "first"));
  accumulator.add(fragment(-1, "{}", "second"));
  const QList<ToolCall> calls = accumulator.calls();
  ASSERT_EQ(calls.size(), 2);
  // Numbering counts the calls that were kept, so the dropped stray takes no number and "first"
  // becomes call_0.
  EXPECT_EQ(calls[0].callId, "call_0");
  EXPECT_EQ(calls[0].arguments, (nlohmann::ordered_json{{"a", 1}}));
  EXPECT_EQ(calls[1].callId, "call_1");
  EXPECT_EQ(calls[1].toolName, "second");
}

TEST(ToolCallAccumulatorTest, ArgumentsPastTheCapStopGrowingAndAreUnreadable) {
  ToolCallAccumulator accumulator;
  accumulator.add(fragment(0, "{\"q\": \"", "search"));
  const QString piece(1024 * 1024, u'x');
  // Five pieces of 1,048,576 characters add 5,242,880 to call 0, which takes it past the cap.
  for (int i = 0; i < 5; ++i) accumulator.add(fragment(0, piece));
  accumulator.add(fragment(0, "\"}"));
  accumulator.add(fragment(1, "{\"n\": 1}", "fetch"));
  const QList<ToolCall> calls = accumulator.calls();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_TRUE(calls[0].argumentsTooLong);
  // An overlong call gives up its raw text as well, so the flag is what tells it from a call with
  // no arguments.
  EXPECT_EQ(calls[0].rawArguments, std::nullopt);
  EXPECT_EQ(calls[0].arguments, nlohmann::ordered_json::object());
  // The cap is counted for each call, so the one that follows is still read normally.
  EXPECT_FALSE(calls[1].argumentsTooLong);
  EXPECT_EQ(calls[1].arguments, (nlohmann::ordered_json{{"n", 1}}));
}

} // namespace
} // namespace corvane
