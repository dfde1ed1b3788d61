// Opening a 1,000-message chat: the controller reads the stored conversation through the map's
// work queue and publishes it (sources split off, every field converted), beside the floor of the
// same rows stepped with a plain prepared statement in one transaction.
#include "ai/map/chat/chat_controller.h"
#include "ai/map/chat/chat_store.h"
#include "large_map.h"
#include "model/commands/undo_histories.h"
#include "storage/sql/statement.h"
#include "storage/store/maps/map_document_provider.h"
#include "support/await_task.h"
#include "unlocked_database.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kMessages = 1'000;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "chat_read_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Map "m" with a conversation of questions and replies of ordinary length, each reply with two
// sources and a raw prompt and response.
struct Chat : bench::UnlockedDatabase {
  Chat() {
    application();
    store.insertMapDocument(bench::largeMap(1, {.mapId = QStringLiteral("m")}));
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const QString reply = QString(QStringLiteral("A reply of some length with $x^2$ and (arXiv:2101.00001). ")).repeated(20);
    for (int i = 0; i < kMessages; ++i) {
      ChatMessage message = i % 2 ? ChatMessage::assistant(reply, QStringLiteral("model")) : ChatMessage::user(QStringLiteral("A question %1?").arg(i));
      message.createdAt = start.addSecs(i);
      message.rawPrompt = i % 2 ? QString() : QStringLiteral("### user\nA question?");
      message.rawResponse = i % 2 ? reply : QString();
      if (i % 2)
        message.sources = {{QStringLiteral("2101.00001"), QStringLiteral("Surface codes"), QStringLiteral("https://arxiv.org/abs/2101.00001")},
                           {QStringLiteral("2101.00002"), QStringLiteral("Colour codes"), QStringLiteral("https://arxiv.org/abs/2101.00002")}};
      test::awaitTask(saveMapMessage(histories, QStringLiteral("m"), message));
    }
  }
  MapDocumentProvider documents{store};
  UndoHistories histories{store, documents};
};

void BM_OpenChat(benchmark::State& state) {
  Chat chat;
  ChatServices services;
  services.histories = &chat.histories;
  for (auto _ : state) {
    auto controller = std::make_shared<ChatController>(services, QStringLiteral("map:m"));
    test::awaitTask(controller->loadMapChat(QStringLiteral("m")));
    benchmark::DoNotOptimize(controller->state().messages.constData());
    if (controller->state().messages.size() != kMessages) state.SkipWithError("not every message was read");
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_OpenChat)->Unit(benchmark::kMillisecond);

void BM_OpenChatFloor(benchmark::State& state) {
  Chat chat;
  sql::Connection& db = chat.store.connection();
  for (auto _ : state) {
    qint64 rows = 0;
    db.inTransaction([&] {
      sql::Statement statement(db.handle(), QStringLiteral("SELECT * FROM map_chat_messages WHERE map_id = ? "
                                                           "ORDER BY created_at ASC, role DESC, id ASC"));
      statement.bindAll({QStringLiteral("m")});
      while (statement.step()) {
        for (int c = 0; c < statement.columnCount(); ++c) benchmark::DoNotOptimize(statement.value(c));
        ++rows;
      }
    });
    if (rows != kMessages) state.SkipWithError("not every row was read");
  }
  state.counters["messages"] = kMessages;
}
BENCHMARK(BM_OpenChatFloor)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
