#include "ai/providers/ai_errors.h"
#include "ai/providers/cleartext_guard.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(AiErrorsTest, TextFormIsTheMessageAlone) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { throw PromptOverLimit(40000, 32768, "OpenAI"); },
       "About 40000 tokens would be sent to OpenAI, more than the 32768-token limit."},
      {[] { throw StallTimeout(std::chrono::microseconds(299'999'999), false); },
       "No completed reply after 4 min (nothing received)."},
      {[] { throw StallTimeout(720s, true); }, "No completed reply after 12 min (still generating)."},
      {[] { throw EmptyReplyError(true); }, "The model streamed only reasoning and no answer text."},
      {[] { throw EmptyReplyError(false); }, "The model closed the stream without producing any text."},
      {[] { throw AiReplyError("overloaded_error: busy"); }, "overloaded_error: busy"},
      {[] { throw NoToolCallError("m1"); }, "The model m1 did not call a tool. Pick a model that supports tool calls."},
      {[] { throw AgentTimeout(30min); }, "The run took longer than 30 minutes and was stopped."},
      {[] { throw UnreadableEditsError(1, 5s, 1); }, "No parseable mapEdits after 1 attempt (last reply 1 character)."},
      {[] { throw UnreadableEditsError(3, 5s, 0); }, "No parseable mapEdits after 3 attempts (last reply 0 characters)."},
      {[] { throw PromptTooLarge(9000, 8192); }, "The prompt needs about 9000 tokens, more than the 8192 available."},
      {[] { throw ReplyTooLarge(4 * 1024 * 1024); }, "The reply was larger than 4 MiB."},
      {[] { throw ModelNotListedError("The server does not list m."); }, "The server does not list m."},
  };
  for (const auto& [make, text] : cases) {
    try {
      make();
      ADD_FAILURE() << text;
    } catch (const AppError& error) {
      EXPECT_EQ(error.text(), text);
    }
  }
}

TEST(AiErrorsTest, CleartextRefusalNeverShowsTheUrlsCredentials) {
  try {
    requireSafeTransport("http://user:secret@api.example.com/v1");
    FAIL() << "plain http to a public host was allowed";
  } catch (const CleartextRefused& refused) {
    EXPECT_FALSE(refused.text().contains("secret")) << refused.text().toStdString();
    EXPECT_TRUE(refused.text().contains("(http://api.example.com/v1)")) << refused.text().toStdString();
    EXPECT_FALSE(QString::fromUtf8(refused.what()).contains("secret"));
  }
}

} // namespace
} // namespace corvane
