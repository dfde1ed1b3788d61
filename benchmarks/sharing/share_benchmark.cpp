// Sealing, and opening with validation, of transfers of 1,000, 10,000 and 50,000 nodes, each beside
// its floor in the same run: dumping the same JSON and deflating it at level 6 for sealing, a bare
// inflate and parse of the same bytes for opening. The key derivation is left out of both (a stub
// returns a fixed key); it costs the same for every file. Then the peak memory of opening a
// payload at the 64 MiB cap and of refusing a 4 GiB gzip bomb, and the longest stall of the UI
// thread while a file of about 32 MiB opens with the real derivation.
#include "share_bench_support.h"
#include "sharing/share_container.h"
#include "sharing/share_file.h"
#include "sharing/share_payload.h"
#include "sharing/transfer_validation.h"
#include "storage/store/crypto/sealed_blob.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane {
namespace {

using bench::application;
using bench::fixedKey;
using bench::wait;

const ShareCredentials kCredentials{QStringLiteral("benchmark"), std::nullopt};

// A map of `nodes` nodes four to a parent, one edge per ten nodes, rows shaped like the store's.
ShareTransfer transferOf(int nodes, int noteBytes = 40) {
  ShareTransfer transfer;
  transfer.exportedAt = QDateTime::fromMSecsSinceEpoch(1'767'225'600'000, QTimeZone::utc());
  transfer.scope.mapOriginId = QStringLiteral("map");
  transfer.scope.whole = true;
  transfer.context = VersionVector::fromCounts({{"me", nodes}});
  std::vector<ShareRow> nodeRows;
  nodeRows.reserve(size_t(nodes));
  const std::string note(size_t(noteBytes), 'n');
  for (int i = 0; i < nodes; ++i) {
    nodeRows.push_back({{"origin_id", "node-" + std::to_string(i)},
                        {"map_id", "map"},
                        {"sheet_id", "sheet"},
                        {"parent_id", i == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json("node-" + std::to_string((i - 1) / 4))},
                        {"position", i % 4},
                        {"node_text", "Node " + std::to_string(i) + " with a few words"},
                        {"note", note},
                        {"x", i * 1.5},
                        {"y", i * -0.25},
                        {"folded", 0},
                        {"style_json", "{\"fill\":\"#ffeeaa\",\"shape\":\"rounded\"}"},
                        {"tags_json", "[\"plan\",\"trip\"]"},
                        {"icons_json", "[]"},
                        {"link", nullptr},
                        {"created_at", 1'700'000'000 + i},
                        {"rev_author", "me"},
                        {"rev_counter", i + 1}});
  }
  std::vector<ShareRow> edges;
  for (int i = 10; i < nodes; i += 10)
    edges.push_back({{"origin_id", "edge-" + std::to_string(i)},
                     {"source_id", "node-" + std::to_string(i)},
                     {"target_id", "node-" + std::to_string(i / 2)},
                     {"style_json", "{}"}});
  transfer.tables = {{"maps", {{{"origin_id", "map"}, {"title", "Benchmark"}}}},
                     {"sheets", {{{"origin_id", "sheet"}, {"map_id", "map"}, {"root_node_id", "node-0"}}}},
                     {"nodes", std::move(nodeRows)},
                     {"edges", std::move(edges)}};
  return transfer;
}

void perNode(benchmark::State& state, int nodes) {
  state.counters["us_per_node"] =
      benchmark::Counter(double(nodes) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Seal(benchmark::State& state) {
  const ShareTransfer transfer = transferOf(int(state.range(0)));
  for (auto _ : state) {
    // The share dialog hands over the transfer it built.
    state.PauseTiming();
    ShareTransfer built = transfer;
    state.ResumeTiming();
    benchmark::DoNotOptimize(wait(sealShareFile(std::move(built), kCredentials, fixedKey())));
  }
  perNode(state, int(state.range(0)));
}

void BM_SealFloor(benchmark::State& state) {
  const ShareTransfer transfer = transferOf(int(state.range(0)));
  const nlohmann::ordered_json manifest = transfer.toJson();
  for (auto _ : state) {
    const std::string text = manifest.dump();  // the same bytes the seal writes
    benchmark::DoNotOptimize(deflateSharePayload(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
  }
  perNode(state, int(state.range(0)));
}

void BM_OpenAndValidate(benchmark::State& state) {
  const QByteArray file = wait(sealShareFile(transferOf(int(state.range(0))), kCredentials, fixedKey()));
  for (auto _ : state) {
    std::optional<ValidatedTransfer> opened = wait(checkReceivedTransfer(wait(openShareFile(file, kCredentials, fixedKey()))));
    // The user waits until the checked transfer is in hand; it is freed after the review.
    state.PauseTiming();
    opened.reset();
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = double(file.size()) / (1 << 20);
  perNode(state, int(state.range(0)));
}

// zlib's inflate into a buffer of the known size, then nlohmann's parse: nothing checked.
void BM_OpenFloor(benchmark::State& state) {
  const QByteArray file = wait(sealShareFile(transferOf(int(state.range(0))), kCredentials, fixedKey()));
  const QByteArray gzip = openSealed(bench::kShareKey, readShareContainer(file).sealed, readShareContainer(file).associatedData);
  const qsizetype plainSize = inflateSharePayload(gzip).size();
  for (auto _ : state) {
    QByteArray plain(plainSize, Qt::Uninitialized);
    z_stream stream{};
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());
    stream.next_out = reinterpret_cast<Bytef*>(plain.data());
    stream.avail_out = uInt(plain.size());
    inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    std::optional<nlohmann::json> parsed = nlohmann::json::parse(std::string_view(plain.constData(), size_t(plain.size())));
    state.PauseTiming();
    parsed.reset();
    state.ResumeTiming();
  }
  perNode(state, int(state.range(0)));
}

BENCHMARK(BM_Seal)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SealFloor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndValidate)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenFloor)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->UseRealTime();

qint64 statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
  return 0;
}

// Runs `work` in a child process (so the figure is its own) and returns the growth of its peak
// resident memory over what it held before, in MiB. The work is synchronous: a child of a
// threaded parent must not wait on the parent's thread pool.
double peakGrowthMiB(const std::function<void()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    // Memory the parent freed but kept would hide the child's use: hand it back, then reset the
    // peak to the current size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = statusKiB("VmRSS:");
    try {
      work();
    } catch (...) {
    }
    const double growth = double(statusKiB("VmHWM:") - before) / 1024.0;
    (void)!write(pipeEnds[1], &growth, sizeof growth);
    _exit(0);
  }
  double growth = -1;
  (void)!read(pipeEnds[0], &growth, sizeof growth);
  waitpid(child, nullptr, 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return growth;
}

// Opens, decodes and validates synchronously, as the worker steps do.
void openNow(const QByteArray& file) {
  const ShareContainer container = readShareContainer(file);
  const QByteArray gzip = openSealed(bench::kShareKey, container.sealed, container.associatedData);
  benchmark::DoNotOptimize(validateShareTransfer(upgradeTransferRows(decodeSharePayload(gzip))));
}

// 50,000 nodes with notes long enough that the manifest sits just under the 64 MiB cap.
void BM_PeakMemoryAtTheCap(benchmark::State& state) {
  const ShareTransfer transfer = transferOf(50'000, 900);
  const qsizetype manifestBytes = qsizetype(transfer.toJsonText().size());
  const QByteArray file = wait(sealShareFile(transfer, kCredentials, fixedKey()));
  double peak = 0;
  for (auto _ : state) peak = peakGrowthMiB([&] { openNow(file); });
  state.counters["manifest_MiB"] = double(manifestBytes) / (1 << 20);
  state.counters["peak_MiB"] = peak;
  state.counters["peak_per_manifest"] = peak / (double(manifestBytes) / (1 << 20));
}

// 4 GiB of zeros deflated (about 4 MiB), refused at 64 MiB.
void BM_PeakMemoryOfAGzipBomb(benchmark::State& state) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  const QByteArray zeros(1 << 20, '\0');
  QByteArray gzip(8 << 20, Qt::Uninitialized);
  stream.next_out = reinterpret_cast<Bytef*>(gzip.data());
  stream.avail_out = uInt(gzip.size());
  for (int i = 0; i < 4096; ++i) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    deflate(&stream, i == 4095 ? Z_FINISH : Z_NO_FLUSH);
  }
  gzip.resize(qsizetype(stream.total_out));
  deflateEnd(&stream);
  ShareHeader header;
  header.salt = QByteArray(16, 's');
  const QByteArray file = sealSharePayload(header, gzip, bench::kShareKey);
  double peak = 0;
  for (auto _ : state) peak = peakGrowthMiB([&] { openNow(file); });
  state.counters["file_MiB"] = double(file.size()) / (1 << 20);
  state.counters["peak_MiB"] = peak;
}

// The longest gap between 1 ms ticks of a timer on the UI thread while a file of about 32 MiB
// (incompressible notes) opens and validates with the real key derivation.
void BM_UiThreadStallWhileOpening(benchmark::State& state) {
  application();
  ShareTransfer transfer = transferOf(1'000);
  QRandomGenerator random(32);
  for (int i = 0; i < 41; ++i) {
    QByteArray noise(786'000, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    transfer.tables[2].rows[size_t(i)]["note"] = noise.toBase64().toStdString();
  }
  const QByteArray file = wait(sealShareFile(transfer, kCredentials));
  qint64 longest = 0;
  for (auto _ : state) {
    longest = bench::longestUiStall([&] { benchmark::DoNotOptimize(wait(checkReceivedTransfer(wait(openShareFile(file, kCredentials))))); });
  }
  state.counters["file_MiB"] = double(file.size()) / (1 << 20);
  state.counters["longest_stall_ms"] = double(longest) / 1e6;
}

BENCHMARK(BM_PeakMemoryAtTheCap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakMemoryOfAGzipBomb)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UiThreadStallWhileOpening)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
