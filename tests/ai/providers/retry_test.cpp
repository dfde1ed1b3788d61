#include "ai/providers/ai_errors.h"
#include "ai/providers/retry_loop.h"
#include "support/await_task.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {

const char kBuildLogLevel[] = "debug";

namespace {

using namespace std::chrono_literals;

std::exception_ptr httpFailure(int status, QByteArray body = {}, HttpHeaders headers = {}) {
  HttpResponse response;
  response.status = status;
  response.headers = std::move(headers);
  response.body = std::move(body);
  return std::make_exception_ptr(HttpClientException(HttpFailureKind::badResponse, QStringLiteral("status"), response));
}

const JitterSource kSevenMs = [](qint64) { return qint64(7); };

TEST(RetryDelayTest, OnlyBusyHostedProvidersAreRetriedAtMostThreeTimes) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    int attempt;
    QString provider;
    std::optional<std::chrono::milliseconds> delay;
  };
  const Case cases[] = {
      {"first retry", httpFailure(503), 0, "openai", 607ms},
      {"second retry", httpFailure(503), 1, "openai", 1207ms},
      {"no fourth attempt", httpFailure(503), 2, "openai", std::nullopt},
      {"overloaded 529", httpFailure(529), 0, "anthropic", 607ms},
      {"retry-after capped", httpFailure(429, {}, {{"Retry-After", " 30 "}}), 0, "anthropic", 8000ms},
      {"retry-after small", httpFailure(429, {}, {{"retry-after", "2"}}), 1, "openai", 2000ms},
      {"retry-after zero", httpFailure(429, {}, {{"retry-after", "0"}}), 0, "openai", 607ms},
      {"retry-after date", httpFailure(429, {}, {{"retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"}}), 0, "openai", 607ms},
      {"quota", httpFailure(429, R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})"), 0,
       "openai", std::nullopt},
      {"custom busy", httpFailure(503), 0, "custom", std::nullopt},
      {"local busy", httpFailure(503), 0, "ollama", std::nullopt},
      {"client error", httpFailure(400), 0, "openai", std::nullopt},
      {"no response", std::make_exception_ptr(HttpClientException(HttpFailureKind::connectionError, "refused")), 0, "openai",
       std::nullopt},
      {"overloaded mid-stream", std::make_exception_ptr(AiReplyError("overloaded_error: Overloaded")), 0, "anthropic", 607ms},
      {"other reply error", std::make_exception_ptr(AiReplyError("invalid_request_error: no")), 0, "anthropic", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(retryDelay(c.failure, c.attempt, c.provider, kSevenMs), c.delay) << c.name;
}

TEST(RetryDelayTest, JitterIsDrawnBelowAQuarterOfTheDelay) {
  QList<qint64> bounds;
  const JitterSource recording = [&bounds](qint64 bound) {
    bounds << bound;
    return bound - 1;
  };
  EXPECT_EQ(retryDelay(httpFailure(500), 0, "openai", recording), 749ms);
  EXPECT_EQ(retryDelay(httpFailure(500), 1, "openai", recording), 1499ms);
  EXPECT_EQ(bounds, (QList<qint64>{150, 300}));
  for (int i = 0; i < 50; ++i) {
    const auto delay = retryDelay(httpFailure(500), 0, "openai", randomJitter());
    ASSERT_TRUE(delay && *delay >= 600ms && *delay < 750ms);
  }
}

TEST(ErrorBodyTest, QuotaAndProviderMessages) {
  EXPECT_FALSE(isQuotaError(R"({"error":{"message":"Check your billing details"}})"));
  EXPECT_TRUE(isQuotaError(R"({"error":{"message":"Billing hard limit: quota reached"}})"));
  EXPECT_TRUE(isQuotaError(R"({"error":{"type":"invalid_request_error","message":"Your credit balance is too low"}})"));
  EXPECT_TRUE(isQuotaError(R"({"error":{"code":"billing_not_active","message":"x"}})"));
  EXPECT_FALSE(isQuotaError("Service Unavailable"));

  const QString longMessage(1000, u'm');
  EXPECT_EQ(providerErrorMessage(R"({"error":{"message":")" + longMessage.toUtf8() + R"("}})"), longMessage.left(300) + "…");
  EXPECT_EQ(providerErrorMessage("  Bad\n\n  Gateway  "), "Bad Gateway");
  EXPECT_EQ(providerErrorMessage(R"({"error":"  "})"), "unknown error");
  EXPECT_EQ(providerErrorMessage(R"({"error":{"code":7}})"), R"({"code":7})");
  EXPECT_EQ(providerErrorMessage(R"({"detail":"x"})"), R"({"detail":"x"})");
  EXPECT_EQ(providerErrorMessage("   "), std::nullopt);
}

struct Recorded {
  QList<std::chrono::milliseconds> waits;
  int attempts = 0;
};

RetryPolicy recordingPolicy(const QString& provider, Recorded& recorded) {
  RetryPolicy policy;
  policy.providerId = provider;
  policy.jitter = kSevenMs;
  policy.wait = [&recorded](std::chrono::milliseconds delay, std::shared_ptr<CancelToken>) -> QCoro::Task<> {
    recorded.waits << delay;
    co_return;
  };
  return policy;
}

QCoro::Task<QList<ReplyDelta>> drain(QCoro::AsyncGenerator<ReplyDelta> deltas, QList<ReplyDelta>* seen) {
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) *seen << *it;
  co_return *seen;
}

int statusOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const HttpClientException& error) {
    return error.status().value_or(-1);
  }
  return 0;
}

TEST(RetryLoopTest, BusyStreamIsTriedThreeTimesWithGrowingDelaysThenFails) {
  Recorded recorded;
  auto attempt = [&recorded]() -> QCoro::AsyncGenerator<ReplyDelta> {
    ++recorded.attempts;
    std::rethrow_exception(httpFailure(503));
    co_return;
  };
  QList<ReplyDelta> seen;
  EXPECT_EQ(statusOf([&] { test::awaitTask(drain(withRetry(recordingPolicy("openai", recorded), attempt), &seen)); }), 503);
  EXPECT_EQ(recorded.attempts, 3);
  EXPECT_EQ(recorded.waits, (QList<std::chrono::milliseconds>{607ms, 1207ms}));
}

TEST(RetryLoopTest, FailureAfterADeltaIsNeverRetried) {
  Recorded recorded;
  auto attempt = [&recorded]() -> QCoro::AsyncGenerator<ReplyDelta> {
    ++recorded.attempts;
    ReplyDelta partial{"partial", {}, {}};
    co_yield partial;
    std::rethrow_exception(httpFailure(503));
  };
  QList<ReplyDelta> seen;
  EXPECT_EQ(statusOf([&] { test::awaitTask(drain(withRetry(recordingPolicy("openai", recorded), attempt), &seen)); }), 503);
  EXPECT_EQ(recorded.attempts, 1);
  EXPECT_TRUE(recorded.waits.isEmpty());
  EXPECT_EQ(seen, (QList<ReplyDelta>{{"partial", {}, {}}}));
}

TEST(RetryLoopTest, WholeReplyIsRetriedUntilItArrives) {
  Recorded recorded;
  auto attempt = [&recorded]() -> QCoro::Task<QString> {
    if (++recorded.attempts < 3) std::rethrow_exception(httpFailure(503));
    co_return QStringLiteral("terms");
  };
  EXPECT_EQ(test::awaitTask(retrying(recordingPolicy("anthropic", recorded), attempt)), "terms");
  EXPECT_EQ(recorded.waits, (QList<std::chrono::milliseconds>{607ms, 1207ms}));

  Recorded local;
  auto busy = [&local]() -> QCoro::Task<QString> {
    ++local.attempts;
    std::rethrow_exception(httpFailure(503));
    co_return QString();
  };
  EXPECT_EQ(statusOf([&] { test::awaitTask(retrying(recordingPolicy("lmstudio", local), busy)); }), 503);
  EXPECT_EQ(local.attempts, 1);
}

TEST(RetryLoopTest, CancellingEndsTheWait) {
  const auto cancel = CancelToken::create();
  QTimer::singleShot(10ms, cancel.get(), [cancel] { cancel->cancel("stop"); });
  try {
    test::awaitTask(eventLoopTimer()(8000ms, cancel));
    FAIL() << "the wait was not cancelled";
  } catch (const HttpClientException& error) {
    EXPECT_EQ(error.failureKind(), HttpFailureKind::cancelled);
  }
}

} // namespace
} // namespace corvane
