// A streamed reply of N one-token frames from a loopback server, read the way a chat reads it:
// through the AI client (request, transport, line splitting, decoding, retry wrapper), beside a
// floor that sends the same request on a bare QTcpSocket, splits the lines and parses each
// payload. Both are timed from the request's start, connect included; "first_us" is the time
// to the first delta (pipeline) or the first parsed frame (floor). BM_StreamTransportFirstPiece
// shows what of the first delta is the HTTP client's: the time to its first body piece.
#include "ai/providers/ai_client.h"
#include "support/await_task.h"
#include "support/bare_socket_lines.h"
#include "support/loopback_http_server.h"

#include "platform/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

// QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static as well. The first call builds the application and later calls return the same one.
QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "provider_stream_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The closing [DONE] frame is not part of `count`: for 3 the body has four frames, of which the
// readers count three.
QByteArray framesOf(int count) {
  QByteArray body;
  const QByteArray frame = "data: {\"id\":\"c\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"tok\"}}]}\n\n";
  body.reserve(frame.size() * count + 16);
  for (int i = 0; i < count; ++i) body += frame;
  return body + "data: [DONE]\n\n";
}

// `firstNs` stays -1 until something arrives. `frames` counts deltas, parsed payloads or body
// pieces, depending on which coroutine filled it.
struct Timing {
  qint64 firstNs = -1;
  int frames = 0;
};

// The coroutine keeps its own share of the client, but `clock` is a plain pointer and must outlive
// the task; the caller waits for the task before its clock goes out of scope.
QCoro::Task<Timing> throughPipeline(std::shared_ptr<AiClient> client, QElapsedTimer* clock) {
  Timing timing;
  auto deltas = client->stream(CancelToken::create(), AiFeature::chat, {ChatMessage::user(QStringLiteral("Hi"))});
  for (auto it = co_await deltas.begin(); it != deltas.end(); co_await ++it) {
    if (timing.firstNs < 0) timing.firstNs = clock->nsecsElapsed();
    ++timing.frames;
  }
  co_return timing;
}

QCoro::Task<Timing> throughBareSocket(quint16 port, QByteArray request, QElapsedTimer* clock) {
  Timing timing;
  co_await test::readBodyLines(port, std::move(request), [&](QByteArrayView line) {
    // Passes over the blank lines between frames, and guarantees the six characters that the slice
    // below removes.
    if (!line.startsWith("data: ")) return true;
    const QByteArrayView payload = line.sliced(6);
    // Must come before the parse: the marker would otherwise be counted as one more frame and the
    // caller's check would fail.
    if (payload == "[DONE]") return false;
    // The last argument turns exceptions off, so a broken payload gives a discarded value and
    // still counts as a frame.
    const auto frame = nlohmann::ordered_json::parse(payload.begin(), payload.end(), nullptr, false);
    benchmark::DoNotOptimize(frame);
    if (timing.firstNs < 0) timing.firstNs = clock->nsecsElapsed();
    ++timing.frames;
    return true;
  });
  co_return timing;
}

// `first_us` is the mean over the iterations: 2,000,000 ns summed over 4 runs gives 500.
// `per_frame_ns` is elapsed time divided by all frames, held in seconds: 10 runs of 1,000 frames
// in 5 ms give 5e-7, which the console prints with an n suffix.
void report(benchmark::State& state, qint64 firstNsTotal, int frames) {
  state.SetItemsProcessed(int64_t(state.iterations()) * frames);
  state.counters["first_us"] = benchmark::Counter(double(firstNsTotal) / 1000.0 / double(state.iterations()));
  state.counters["per_frame_ns"] =
      benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The server, its reply and the client are set up once, outside the timed loop, so an iteration
// covers only the request and the reading of its reply.
void BM_StreamThroughPipeline(benchmark::State& state) {
  application();
  const int frames = int(state.range(0));
  test::LoopbackHttpServer server(test::LoopbackHttpServer::Transport::plain);
  server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = framesOf(frames)});
  AiSettings settings = AiSettings::defaults().copyWith({.baseUrl = server.baseUrl() + "v1", .model = "m", .providerId = "custom"});
  const auto client = AiClient::create(settings, {});
  qint64 firstNs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const Timing timing = test::awaitTask(throughPipeline(client, &clock));
    // The per-frame figure divides by the expected number, so a run that delivered a different
    // number of deltas would report a wrong cost.
    if (timing.frames != frames) state.SkipWithError("frames lost");
    firstNs += timing.firstNs;
  }
  report(state, firstNs, frames);
}

void BM_StreamFloorBareSocket(benchmark::State& state) {
  application();
  const int frames = int(state.range(0));
  test::LoopbackHttpServer server(test::LoopbackHttpServer::Transport::plain);
  server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = framesOf(frames)});
  const QByteArray body = R"({"model":"m","stream":true,"messages":[{"role":"user","content":"Hi"}]})";
  // Built once before the loop, so putting the request together is not part of the floor. The
  // length is taken from the body, so the JSON can be edited without touching the header.
  const QByteArray request = "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  qint64 firstNs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const Timing timing = test::awaitTask(throughBareSocket(server.port(), request, &clock));
    if (timing.frames != frames) state.SkipWithError("frames lost");
    firstNs += timing.firstNs;
  }
  report(state, firstNs, frames);
}

// Neither splits lines nor parses: `frames` here counts body pieces, and one piece may hold many
// frames or part of one.
QCoro::Task<Timing> throughTransport(HttpClient* http, QUrl url, QElapsedTimer* clock) {
  Timing timing;
  HttpHeaders headers;
  headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
  const QByteArray body("{\"model\":\"m\"}");
  // The response stays in a local until the loop ends because the pieces are read from its body
  // stream.
  HttpResponse response = co_await http->postStream(url, headers, body);
  auto pieces = response.bodyStream->pieces();
  for (auto it = co_await pieces.begin(); it != pieces.end(); co_await ++it) {
    if (timing.firstNs < 0) timing.firstNs = clock->nsecsElapsed();
    ++timing.frames;
  }
  co_return timing;
}

// Has no check on the count, since the number of pieces depends on how the bytes arrive. `pieces`
// reports the last iteration only, while `first_us` averages all of them.
void BM_StreamTransportFirstPiece(benchmark::State& state) {
  application();
  const int frames = int(state.range(0));
  test::LoopbackHttpServer server(test::LoopbackHttpServer::Transport::plain);
  server.respond("/v1/chat/completions", {.contentType = "text/event-stream", .body = framesOf(frames)});
  HttpClientOptions options;
  options.plainHttp = PlainHttp::offPublicInternet;
  HttpClient http(options);
  qint64 firstNs = 0;
  int pieces = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const Timing timing = test::awaitTask(throughTransport(&http, QUrl(server.baseUrl() + "v1/chat/completions"), &clock));
    firstNs += timing.firstNs;
    pieces = timing.frames;
  }
  state.counters["first_us"] = benchmark::Counter(double(firstNs) / 1000.0 / double(state.iterations()));
  state.counters["pieces"] = pieces;
}
// Real time is used because much of a run is spent waiting on the socket, which CPU time would
// leave out.
BENCHMARK(BM_StreamTransportFirstPiece)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor and the pipeline take the same frame counts, so their rows can be compared one to one.
BENCHMARK(BM_StreamFloorBareSocket)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamThroughPipeline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
