#include "ai/providers/cleartext_guard.h"
#include "app/log/error_kind.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CleartextGuardTest, RefusesPlainHttpToPublicHostsOnly) {
  EXPECT_NO_THROW(requireSafeTransport("http://localhost:11434/v1"));
  EXPECT_NO_THROW(requireSafeTransport("http://192.168.1.20:1234/v1"));
  EXPECT_NO_THROW(requireSafeTransport("https://api.example.com/v1"));
  EXPECT_NO_THROW(requireSafeTransport(""));
  try {
    requireSafeTransport("http://127.evil.example/v1");
    FAIL() << "plain http to a public host was allowed";
  } catch (const CleartextRefused& refused) {
    EXPECT_EQ(refused.url(), "http://127.evil.example/v1");
    EXPECT_EQ(refused.text(),
              "Refusing to send data over unencrypted HTTP to a public host (http://127.evil.example/v1). "
              "Use https:// for public servers, or a local-network address for Ollama.");
    EXPECT_EQ(errorKind(std::current_exception()), "CleartextRefused");
  }
}

} // namespace
} // namespace corvane
