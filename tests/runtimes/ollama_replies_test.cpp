/*
 * Feeds literal JSON to the functions that read Ollama's replies, with no server or driver
 * involved. The cases separate three outcomes: a value, an absent value for well-formed JSON that
 * lacks usable facts, and a failure for text that is not JSON, thrown as FormatException or, for
 * pull lines, returned as its own alternative.
 */
#include "app/log/errors.h"
#include "runtimes/ollama_replies.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

TEST(OllamaReplies, KvBytesPerTokenCases) {
  struct Case {
    const char* info;
    std::optional<qint64> bytes;
  };
  // The result is blocks × 2 × key/value heads × length per head × 2. A key may stand bare or
  // after a dotted prefix, and one whose value is a string is passed over: "28" is skipped, so 3 ×
  // 2 × 1 × 1 × 2 = 12. Without key_length, the length is embedding_length / head_count, and a
  // zero head_count gives nullopt instead of a division. 3037000500 squared just exceeds the
  // signed 64-bit range, so that product is absent too.
  const QList<Case> cases = {
      {R"({"model_info":{"qwen2.block_count":28,"qwen2.attention.head_count_kv":4,"qwen2.embedding_length":3584,"qwen2.attention.head_count":28}})",
       57344},
      {R"({"model_info":{"llama.block_count":32,"llama.attention.head_count_kv":8,"llama.attention.key_length":128}})", 32 * 2 * 8 * 128 * 2},
      // The first key of the name in the reply's order wins, whichever sorts first.
      {R"({"model_info":{"z.block_count":1,"a.block_count":2,"x.attention.head_count_kv":1,"x.attention.key_length":1}})", 4},
      {R"({"model_info":{"block_count":"28","x.block_count":3,"attention.head_count_kv":1,"attention.key_length":1}})", 12},
      // "subblock_count" is no block count.
      {R"({"model_info":{"x.subblock_count":3,"attention.head_count_kv":1,"attention.key_length":1}})", std::nullopt},
      {R"({"model_info":{"block_count":28,"attention.head_count_kv":4,"embedding_length":3584,"attention.head_count":0}})", std::nullopt},
      {R"({"model_info":{"block_count":28,"attention.head_count_kv":4}})", std::nullopt},
      {R"({"model_info":{"block_count":3037000500,"attention.head_count_kv":3037000500,"attention.key_length":4}})", std::nullopt},
      {R"({"model_info":{"block_count":1e300,"attention.head_count_kv":1,"attention.key_length":1}})", std::nullopt},
      {R"({"model_info":[1,2]})", std::nullopt},
      {R"({"details":{"block_count":1}})", std::nullopt},
      {R"({"other":{"model_info":{"block_count":1,"attention.head_count_kv":1,"attention.key_length":1}}})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readKvBytesPerToken(c.info), c.bytes) << c.info;
  EXPECT_THROW(readKvBytesPerToken("{not json"), FormatException);
  EXPECT_THROW(readKvBytesPerToken(QByteArray(300, '[')), FormatException);
}

TEST(OllamaReplies, NumbersBeyondSixtyFourBitsAreAbsent) {
  const auto entries = readOllamaModelList(
      R"({"models":[{"name":"a","size":9223372036854775807},{"name":"b","size":9223372036854775808},{"name":"c","size":-1.5},{"name":"d","size":1e19}]})");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4);
  // The largest signed 64-bit value has to come through exactly; read as a double it would round
  // up to 2^63 and be out of range.
  EXPECT_EQ((*entries)[0].size, 9223372036854775807LL);
  EXPECT_EQ((*entries)[1].size, std::nullopt);
  // The fraction is cut toward zero, so -1.5 gives -1, not -2.
  EXPECT_EQ((*entries)[2].size, -1);
  EXPECT_EQ((*entries)[3].size, std::nullopt);
  // A "models" that is not an array gives nullopt, which differs from an empty list.
  EXPECT_EQ(readOllamaModelList(R"({"models":{}})"), std::nullopt);
  EXPECT_EQ(readOllamaModelList("[]"), std::nullopt);
}

TEST(OllamaReplies, PullLines) {
  // std::get throws if the line was unreadable, so a wrong alternative fails the test.
  const auto progress = std::get<DownloadProgress>(readPullLine(R"({"status":"pulling ab","completed":1.9,"total":3})"));
  EXPECT_EQ(progress.bytesDone, 1);
  EXPECT_EQ(progress.bytesTotal, 3);
  const auto failed = std::get<DownloadProgress>(readPullLine(R"({"status":"x","error":"no space"})"));
  EXPECT_EQ(failed.step, "x");
  EXPECT_EQ(failed.error, "no space");
  // Valid JSON that is not an object is as unreadable as broken JSON.
  EXPECT_TRUE(std::holds_alternative<UnreadablePullLine>(readPullLine("[1]")));
  EXPECT_TRUE(std::holds_alternative<UnreadablePullLine>(readPullLine("{")));
  EXPECT_TRUE(std::get<DownloadProgress>(readPullLine(R"({"status":"success"})")).finished);
}

} // namespace
} // namespace corvane::runtimes
