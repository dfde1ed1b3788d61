/*
 * Drives an AiClientProvider through its settings source and looks at the clients it hands out. A
 * call to source.set() takes effect before it returns: the provider builds a new client and emits
 * changed, unless the record equals the one in use. The collaborators are shared from one client
 * to the next, while a stream already being read carries on with the settings it began with, here
 * against a loopback server.
 */
#include "ai/providers/ai_client_provider.h"
#include "settings/ai_settings_source.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Stores the exception instead of letting it out, so the task ends normally and text read before a
// failure is kept. Both pointers must stay valid until the task has finished.
QCoro::Task<> readAll(QCoro::AsyncGenerator<ReplyDelta> deltas, QString* text, std::exception_ptr* failure) {
  try {
    for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) *text += (*it).text;
  } catch (...) {
    *failure = std::current_exception();
  }
}

AiCollaborators collaborators() {
  AiCollaborators with;
  with.usage = std::make_shared<TokenUsageCounter>();
  with.lastLoaded = std::make_shared<LastLoadedLocalModel>();
  return with;
}

TEST(AiClientProviderTest, StartsFromTheSourceAndRebuildsOnlyWhenTheSettingsChange) {
  AiSettingsSource source;
  AiClientProvider provider(source, collaborators());
  ASSERT_TRUE(provider.client());
  EXPECT_EQ(provider.client()->settings(), AiSettings::defaults());
  EXPECT_FALSE(provider.client()->parts().usage);  // the defaults name a local runtime
  EXPECT_EQ(provider.client()->parts().lastLoaded, provider.collaborators().lastLoaded);

  QList<std::shared_ptr<AiClient>> changed;
  QObject::connect(&provider, &AiClientProvider::changed, [&](const std::shared_ptr<AiClient>& client) { changed << client; });
  // Holding the old client keeps its address occupied, so the inequality below cannot fail through
  // a reused address.
  const auto first = provider.client();
  AiSettings hosted = AiSettings::defaults().copyWith({.baseUrl = "https://api.example.com/v1", .apiKey = "k", .providerId = "openai"});
  source.set(hosted);
  ASSERT_EQ(changed.size(), 1);
  const auto second = provider.client();
  EXPECT_NE(second, first);
  EXPECT_EQ(changed.first(), second);
  EXPECT_EQ(second->settings(), hosted);
  EXPECT_EQ(second->parts().usage, provider.collaborators().usage);

  source.set(hosted);  // the same record again: nothing to rebuild
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(provider.client(), second);
}

TEST(AiClientProviderTest, ARequestInFlightFinishesAfterTheSettingsChange) {
  test::LoopbackHttpServer server(false);
  const QByteArray events = "data: {\"choices\":[{\"delta\":{\"content\":\"still \"}}]}\n\n"
                            "data: {\"choices\":[{\"delta\":{\"content\":\"here\"}}]}\n\n"
                            "data: [DONE]\n\n";
  server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = events, .headerDelay = 200ms});
  AiSettingsSource source(AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .model = "m", .providerId = "custom"}));
  AiClientProvider provider(source, collaborators());
  auto deltas = provider.client()->streamText(CancelToken::create(), AiFeature::chat, {ChatMessage::user("Hi")});
  QString text;
  std::exception_ptr failure;
  // A QCoro task starts running at once, so reading has begun before the timer is armed. The
  // settings change at 50 ms, the headers follow at 200 ms.
  auto reading = readAll(std::move(deltas), &text, &failure);
  // While the reply's headers are still on their way, the user picks another provider.
  QTimer::singleShot(50ms, &provider, [&] { source.set(AiSettings::defaults()); });
  test::awaitTask(std::move(reading));
  EXPECT_FALSE(failure);
  EXPECT_EQ(text, "still here");
  EXPECT_EQ(provider.client()->settings(), AiSettings::defaults());
  // A single request shows that the change neither restarted nor repeated the reply.
  EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
} // namespace corvane
