// A 10 MB pull reply of newline-delimited JSON from a loopback server, read the way the download
// manager reads it: through the Ollama driver (request, transport, UTF-8 line splitting, one
// event per line), beside a floor that sends the same request on a bare QTcpSocket, splits the
// lines and parses each. The server writes the body in pieces of the given size (TCP_NODELAY),
// from its own thread, so both readers face the same arrival pattern. Arguments: line bytes,
// piece bytes, body megabytes (5 and 10 at one shape show the cost is linear).
#include "runtimes/ollama_driver.h"
#include "support/await_task.h"
#include "support/bare_socket_lines.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace corvane {

// Each benchmark builds one body, starts a PieceServer on it and then fetches it once per
// iteration over a new connection. The server's thread takes one connection at a time: it reads
// the whole request, writes head and body, and waits for the client to close. The two reader
// coroutines return how many events or lines they saw, and a count other than the one pullBody()
// reported marks the run as failed. Both run on the calling thread's event loop, so application()
// comes first.
const char kBuildLogLevel[] = "warn";

namespace runtimes {
namespace {

QCoreApplication& application() {
  // QCoreApplication keeps references to these, so they are static like the application itself.
  static int argc = 1;
  static char name[] = "ollama_pull_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Lines of `lineBytes` (newline included) adding up to about `totalBytes`.
QByteArray pullBody(qsizetype lineBytes, qsizetype totalBytes, int* lines) {
  QByteArray body;
  body.reserve(totalBytes + lineBytes);
  *lines = 0;
  // Only whole lines are added, so the body can fall short of the total: 200-byte lines fill
  // 10,000,000 bytes exactly with 50,000 lines, while lines of 1,048,576 bytes stop at nine,
  // 9,437,184 bytes.
  while (body.size() + lineBytes <= totalBytes) {
    QByteArray line = R"({"status":"pulling 6a0746a1ec1a","digest":"sha256:6a0746a1ec1a","total":4683073184,"completed":)" +
                      QByteArray::number(body.size()) + R"(,"pad":")";
    // The 3 stands for the closing quote, brace and newline. The first 200-byte line has 104 bytes
    // before the padding and gets 93 of it. A line size too small for the fixed fields would make
    // the padding count negative.
    line += QByteArray(lineBytes - line.size() - 3, 'x') + "\"}\n";
    body += line;
    ++*lines;
  }
  return body;
}

// Answers every connection with the pull body, written `pieceBytes` at a time.
class PieceServer {
 public:
  PieceServer(QByteArray body, qsizetype pieceBytes) : body_(std::move(body)), piece_(pieceBytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero, so the system picks a free one, and getsockname() below tells which.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, once the socket listens and the fields that serve() reads are set.
    thread_ = std::thread([this] { serve(); });
  }
  ~PieceServer() {
    stop_ = true;
    // The thread still uses the listener until it ends, so the socket is closed after the join. An
    // idle thread sees the flag within one 50 ms poll; a busy one finishes its connection first.
    thread_.join();
    ::close(listener_);
  }
  quint16 port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      readRequest(client);
      const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nContent-Length: " +
                              QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n";
      writeAll(client, head.constData(), head.size());
      // The last piece may be shorter: 10,000,000 bytes in pieces of 7 end with one of 3.
      for (qsizetype at = 0; at < body_.size(); at += piece_) writeAll(client, body_.constData() + at, std::min(piece_, body_.size() - at));
      ::shutdown(client, SHUT_WR);
      // Reading until the client closes matters because closing a socket with unread input can
      // reset the connection and lose reply bytes still on their way.
      char drain[256];
      while (::read(client, drain, sizeof drain) > 0) {
      }
      ::close(client);
    }
  }
  static void readRequest(int client) {
    QByteArray request;
    char buffer[4096];
    for (qsizetype end = -1; end < 0;) {
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) return;
      request.append(buffer, got);
      end = request.indexOf("\r\n\r\n");
      if (end >= 0) {
        const qsizetype lengthAt = request.toLower().indexOf("content-length:");
        // 15 is the length of "content-length:". Lowercasing does not shift positions, so the
        // offset also fits the original request. Without the header the body counts as empty.
        const qsizetype length = lengthAt < 0 ? 0 : request.mid(lengthAt + 15, request.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
        while (request.size() < end + 4 + length) {
          const ssize_t more = ::read(client, buffer, sizeof buffer);
          if (more <= 0) return;
          request.append(buffer, more);
        }
      }
    }
  }
  // One write may take only part of the data, so the rest is offered again until none is left or a
  // write fails.
  static void writeAll(int client, const char* data, qsizetype size) {
    while (size > 0) {
      const ssize_t wrote = ::write(client, data, size_t(size));
      if (wrote <= 0) return;
      data += wrote;
      size -= wrote;
    }
  }

  QByteArray body_;
  qsizetype piece_;
  int listener_ = -1;
  quint16 port_ = 0;
  // The one field written while the thread runs, hence atomic; the others are set before it
  // starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

QCoro::Task<int> throughDriver(OllamaDriver* driver, QString endpoint) {
  int events = 0;
  auto stream = driver->downloadModel(endpoint, QStringLiteral("qwen2.5:7b"), nullptr);
  for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
    benchmark::DoNotOptimize((*it).bytesDone);
    ++events;
  }
  co_return events;
}

QCoro::Task<int> throughBareSocket(quint16 port, QByteArray request) {
  int lines = 0;
  co_await test::readBodyLines(port, std::move(request), [&](QByteArrayView line) {
    // The last argument turns exceptions off: a malformed line gives a discarded value and is
    // still counted.
    const auto parsed = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    benchmark::DoNotOptimize(parsed);
    ++lines;
    return true;
  });
  co_return lines;
}

struct Shape {
  int lines = 0;
  QByteArray body;
};

Shape shapeOf(const benchmark::State& state) {
  Shape shape;
  // A megabyte is 1,000,000 bytes here.
  shape.body = pullBody(state.range(0), state.range(2) * 1000 * 1000, &shape.lines);
  return shape;
}

void report(benchmark::State& state, qsizetype bytes) { state.SetBytesProcessed(int64_t(state.iterations()) * bytes); }

void BM_PullThroughOllamaDriver(benchmark::State& state) {
  application();
  const Shape shape = shapeOf(state);
  PieceServer server(shape.body, state.range(1));
  OllamaDriver driver;
  // The server does not look at the path, so this endpoint and the floor's hand-written request
  // get the same reply.
  const QString endpoint = QStringLiteral("http://127.0.0.1:%1/v1").arg(server.port());
  for (auto _ : state) {
    if (test::awaitTask(throughDriver(&driver, endpoint)) != shape.lines) state.SkipWithError("events lost");
  }
  report(state, shape.body.size());
}

void BM_PullFloorBareSocket(benchmark::State& state) {
  application();
  const Shape shape = shapeOf(state);
  PieceServer server(shape.body, state.range(1));
  const QByteArray body = R"({"name":"qwen2.5:7b","stream":true})";
  // The length has to match the body, because the server waits for that many bytes before it
  // answers.
  const QByteArray request = "POST /api/pull HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  for (auto _ : state) {
    if (test::awaitTask(throughBareSocket(server.port(), request)) != shape.lines) state.SkipWithError("lines lost");
  }
  report(state, shape.body.size());
}

void shapes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"line", "piece", "MB"});
  for (const int64_t line : {int64_t(200), int64_t(1) << 20})
    for (const int64_t piece : {int64_t(7), int64_t(64) * 1024}) benchmark->Args({line, piece, 10});
  benchmark->Args({200, 64 * 1024, 5});
  benchmark->Args({200, 7, 5});
  // Wall time is what counts, since part of the work and the waiting happens outside the measuring
  // thread.
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PullFloorBareSocket)->Apply(shapes);
BENCHMARK(BM_PullThroughOllamaDriver)->Apply(shapes);

} // namespace
} // namespace runtimes
} // namespace corvane
