// A reply streaming into the chat screen's message list, in a chat of 1,000 earlier messages: each
// delta is handed to the list as the chat state changes, the list is scrolled to its end, and the
// frame is painted. A 20,000-character markdown reply with math in 2,000 deltas, beside a
// 2,000-character one in 200 deltas (the cost per character should stay about the same: closed
// blocks are laid out once, other tiles not at all), beside the floor of one render of the
// finished 20,000-character reply into its tile and painting it.

#include "ai/map/ui/chat_message_list.h"
#include "ai/map/ui/chat_message_tile.h"
#include "platform/url_launcher.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace corvane {
namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "chat_stream_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

class NoLauncher : public UrlLauncher {
 public:
  bool launch(const QUrl&) override { return false; }
};

constexpr int kEarlierMessages = 1000;
constexpr int kDeltaLength = 10;

// Paragraphs of prose with inline math, now and then a display formula or a short list.
QString markdownReply(qsizetype length) {
  QString reply;
  int n = 0;
  while (reply.size() < length) {
    reply += QStringLiteral("The term $x_{%1}^2 + \\alpha_{%1}$ grows with step %1, as the bound in arXiv:1706.03762 shows; "
                            "so the sum stays below $\\sqrt{n}$ for every n we tried.\n\n")
                 .arg(n);
    if (n % 5 == 4) reply += QStringLiteral("$$\\sum_{i=1}^{%1} \\frac{1}{i^2} \\le \\frac{\\pi^2}{6}$$\n\n").arg(n);
    if (n % 7 == 6) reply += QStringLiteral("- first point %1\n- second point with **weight**\n\n").arg(n);
    ++n;
  }
  reply.truncate(length);
  return reply;
}

struct Chat {
  NoLauncher links;
  std::unique_ptr<ChatMessageList> list;
  QList<ChatMessage> messages;
  int streamed = 0;

  Chat() {
    list = std::make_unique<ChatMessageList>(links);
    list->resize(760, 760);
    for (int i = 0; i < kEarlierMessages; ++i) {
      ChatMessage message = i % 2 ? ChatMessage::assistant(QStringLiteral("An answer with $y_{%1}$ and **bold** words, number %1.").arg(i),
                                                           QStringLiteral("m"))
                                  : ChatMessage::user(QStringLiteral("Question %1 about the map?").arg(i));
      message.id = QStringLiteral("e%1").arg(i);
      messages << message;
    }
    list->showMessages(messages);
    list->show();
    frame();
  }
  static Chat& shared() {
    static Chat chat;
    return chat;
  }
  void frame() {
    QCoreApplication::processEvents();
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    list->viewport()->repaint();
  }
  // Streams `reply` in deltas of ten characters as a new message, a frame after each.
  void stream(const QString& reply) {
    ChatMessage message = ChatMessage::assistant({}, QStringLiteral("m"), QDateTime::currentDateTimeUtc(), true);
    message.id = QStringLiteral("s%1").arg(streamed++);
    messages << message;
    for (qsizetype at = 0; at < reply.size(); at += kDeltaLength) {
      messages.last().text = reply.left(at + kDeltaLength);
      list->showMessages(messages);
      frame();
    }
  }
  void forget() {
    messages.removeLast();
    list->showMessages(messages);
    QCoreApplication::processEvents();
  }
};

void streamReply(benchmark::State& state, qsizetype length) {
  ensureApplication();
  Chat& chat = Chat::shared();
  const QString reply = markdownReply(length);
  for (auto _ : state) {
    chat.stream(reply);
    state.PauseTiming();
    chat.forget();
    state.ResumeTiming();
  }
  state.counters["s_per_char"] = benchmark::Counter(double(length), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StreamReply20000(benchmark::State& state) { streamReply(state, 20000); }
BENCHMARK(BM_StreamReply20000)->Unit(benchmark::kMillisecond);

void BM_StreamReply2000(benchmark::State& state) { streamReply(state, 2000); }
BENCHMARK(BM_StreamReply2000)->Unit(benchmark::kMillisecond);

// The floor: the finished reply rendered once into its tile, in the same chat, and painted.
void BM_FinishedReplyOnce(benchmark::State& state) {
  ensureApplication();
  Chat& chat = Chat::shared();
  ChatMessage finished = ChatMessage::assistant(markdownReply(20000), QStringLiteral("m"));
  finished.id = QStringLiteral("finished");
  for (auto _ : state) {
    chat.messages << finished;
    chat.list->showMessages(chat.messages);
    chat.frame();
    state.PauseTiming();
    chat.forget();
    state.ResumeTiming();
  }
  state.counters["s_per_char"] = benchmark::Counter(20000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FinishedReplyOnce)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
