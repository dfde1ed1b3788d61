// A streamed reply in the extend dialogs' reply view: 2,000 pieces of a 20,000-character reply,
// each handed over in its own turn of the event loop as the network delivers them (the view adds
// it, jumps to the end and paints when a frame is due), then the end of the stream, until the
// final text is painted; beside the floor of setting the final text once and painting it.

#include "ai/map/ui/reply_text_view.h"
#include "app/frame/scroll_edges.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

void ensureApplication() {
  static int argc = 1;
  static char name[] = "reply_view_benchmark";
  static char* argv[] = {name, nullptr};
  if (qApp) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

constexpr int kPieces = 2000;
constexpr int kReplyLength = 20000;

// A reply as a model writes map edits: lines of JSON with words, wrapped by the view.
QStringList replyPieces() {
  QString reply;
  int n = 0;
  while (reply.size() < kReplyLength)
    reply += QStringLiteral("{\"action\": \"addChild\", \"parentId\": \"n%1\", \"text\": \"Idea number %1 about größe\"},\n").arg(n++);
  reply.truncate(kReplyLength);
  QStringList pieces;
  const int size = kReplyLength / kPieces;
  for (int at = 0; at < kReplyLength; at += size) pieces << reply.mid(at, size);
  return pieces;
}

struct ShownView {
  ScrollEdgeNotifier edges;
  ReplyTextView view{&edges};
  ShownView() {
    view.resize(632, 360);
    view.show();
    QCoreApplication::processEvents();
  }
  void paintNow() {
    QCoreApplication::processEvents();
    view.viewport()->repaint();
  }
};

void BM_StreamedReplyToFrame(benchmark::State& state) {
  ensureApplication();
  const QStringList pieces = replyPieces();
  for (auto _ : state) {
    state.PauseTiming();
    ShownView shown;
    state.ResumeTiming();
    for (const QString& piece : pieces) {
      shown.view.appendPiece(piece);
      QCoreApplication::processEvents();
    }
    // The end of the stream: the dialog shows the whole reply, which adds what still waits.
    shown.view.showReply(shown.view.reply());
    shown.paintNow();
    benchmark::DoNotOptimize(shown.view.document()->characterCount());
  }
}
BENCHMARK(BM_StreamedReplyToFrame)->Unit(benchmark::kMillisecond);

void BM_FinalTextOnceToFrame(benchmark::State& state) {
  ensureApplication();
  const QString reply = replyPieces().join(QString());
  for (auto _ : state) {
    state.PauseTiming();
    ShownView shown;
    state.ResumeTiming();
    shown.view.showReply(reply);
    shown.paintNow();
    benchmark::DoNotOptimize(shown.view.document()->characterCount());
  }
}
BENCHMARK(BM_FinalTextOnceToFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
