// The code tools as the model waits for them: a call through the tool registry, run on the
// worker and charged, until its answer is back on the calling thread. Each stands beside a
// bare floor measured in the same run: for code_search, the same files read with POSIX calls and
// the same RE2 match on every line; for code_list_directory, a bare readdir of the folder and a
// sort of its names.
#include "ai/providers/tools/tool_registry.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/tools/expansion_context.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <re2/re2.h>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Files from searchTree are exactly this long, 51,200 bytes, and both search benchmarks work out
// their byte rates from it instead of measuring the files.
constexpr int kFileBytes = 50 * 1'024;
constexpr int kFilesPerFolder = 100;
const char kNeedle[] = "needle_marker";

QCoreApplication& application() {
  // QCoreApplication refers to argc and argv for its whole life, so these are static and declared
  // before the app.
  static int argc = 1;
  static char name[] = "code_tools_benchmark";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write aborts too, since a smaller file would make the reported byte rates wrong.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

// Files of 50 KB of source-like lines in folders of 100; one file in 200 holds the needle once.
QString searchTree(int files) {
  // One tree per file count is kept until the process ends, so the tool and its floor read the
  // same files and repeated runs do not write them again.
  static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
  auto& tree = trees[files];
  if (!tree) {
    tree = std::make_unique<QTemporaryDir>();
    const QByteArray line = "    const value = compute(input, options); // a line of source text\n";
    // The line has 68 bytes and 51,200 / 68 gives 752, so 753 copies make 51,204 bytes and left()
    // cuts off 4. The last line therefore has no newline.
    const QByteArray body = line.repeated(kFileBytes / line.size() + 1).left(kFileBytes);
    for (int i = 0; i < files; ++i) {
      const QString folder = tree->path() + QStringLiteral("/pkg%1").arg(i / kFilesPerFolder);
      if (i % kFilesPerFolder == 0) QDir().mkpath(folder);
      QByteArray bytes = body;
      // sizeof counts the terminating zero, hence the minus one: 13 bytes replace 13 and the
      // length stays. Offset 25,600 lies 32 bytes into a line, so no newline is overwritten. Of
      // 500 files, numbers 0, 200 and 400 hold the needle.
      if (i % 200 == 0) bytes.replace(kFileBytes / 2, int(sizeof kNeedle) - 1, kNeedle);
      writeFile(folder + QStringLiteral("/file%1.ts").arg(i), bytes);
    }
  }
  return tree->path();
}

// One folder of `entries` small files.
QString wideFolder(int entries) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
  auto& tree = trees[entries];
  if (!tree) {
    tree = std::make_unique<QTemporaryDir>();
    QDir().mkpath(tree->path() + "/wide");
    for (int i = 0; i < entries; ++i) writeFile(tree->path() + QStringLiteral("/wide/entry%1.ts").arg(i), "x\n");
  }
  // This is the parent of "wide": the tool takes it as the project's root, while the floor appends
  // the name itself.
  return tree->path();
}

// A prepared project and the registry of its code tools, as one request holds them.
struct CodeToolsRequest {
  explicit CodeToolsRequest(const QString& folder)
      : project(std::make_shared<AnalysisProject>(folder, localFileSystem(), true, 262'144, 600s)),
        context(std::make_shared<ExpansionContext>(project, ExpansionTarget{"root", "system"},
                                                   nullptr, QSet<QString>{}, std::nullopt)) {
    application();
    resolved = test::awaitTask(resolveToolSets({context}, ToolRunContext::init(CancelToken::create()), [](const ToolSet&) { return true; }));
  }

  // Project and expansion context stay the same across calls; only the run context and its cancel
  // token are new. Anything but a success aborts, so a failed call is not timed as a quick one.
  json call(const QString& tool, json arguments) {
    // A fresh request each time: the request's budget would otherwise run out over the iterations.
    const ToolResult result = test::awaitTask(resolved.registry.invoke(tool, std::move(arguments), ToolRunContext::init(CancelToken::create())));
    if (!std::holds_alternative<ToolSuccess>(result)) std::abort();
    return std::get<ToolSuccess>(result).payload;
  }

  // The context is built from the project, so the project must be declared first.
  std::shared_ptr<AnalysisProject> project;
  std::shared_ptr<ExpansionContext> context;
  ResolvedTools resolved;
};

void BM_CodeSearchLiteral(benchmark::State& state) {
  const int files = int(state.range(0));
  CodeToolsRequest request(searchTree(files));
  for (auto _ : state) {
    const json answer = request.call(QStringLiteral("code_search"), {{"regex", kNeedle}});
    // A truncated answer or a skipped file would credit the tool with bytes it did not read.
    if (answer["truncated"].get<bool>() || answer["files_scanned"] != files) std::abort();
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(files) * kFileBytes);
  state.SetComplexityN(std::int64_t(files) * kFileBytes);
}
// The search runs on a worker, so wall time is measured; the calling thread's CPU time would leave
// the work out.
BENCHMARK(BM_CodeSearchLiteral)->Arg(500)->Arg(1'000)->Arg(2'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);

void collectFiles(const std::string& folder, std::vector<std::string>& files) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(dir)) {
    // This also drops "." and "..", which would otherwise make the recursion endless.
    if (entry->d_name[0] == '.') continue;
    const std::string path = folder + '/' + entry->d_name;
    if (entry->d_type == DT_DIR) folders.push_back(path);
    if (entry->d_type == DT_REG) files.push_back(path);
  }
  ::closedir(dir);
  // Subfolders wait until the parent is closed, so one directory handle is open at a time.
  for (const std::string& sub : folders) collectFiles(sub, files);
}

void BM_BareReadAndMatchFloor(benchmark::State& state) {
  const int files = int(state.range(0));
  const std::string root = searchTree(files).toStdString();
  const RE2 pattern(kNeedle);
  std::string buffer;
  for (auto _ : state) {
    std::vector<std::string> paths;
    collectFiles(root, paths);
    int matches = 0;
    for (const std::string& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      buffer.resize(kFileBytes + 1);
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      ::close(fd);
      // A failed read returns -1, which would become a huge length if it were not raised to 0.
      const std::string_view text(buffer.data(), size_t(std::max<ssize_t>(got, 0)));
      for (size_t from = 0; from < text.size();) {
        // On the last line find() returns npos; min() turns it into the text's size, and from then
        // passes the end and stops the loop.
        const size_t end = std::min(text.find('\n', from), text.size());
        if (RE2::PartialMatch(re2::StringPiece(text.data() + from, end - from), pattern)) ++matches;
        from = end + 1;
      }
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(files) * kFileBytes);
  state.SetComplexityN(std::int64_t(files) * kFileBytes);
}
BENCHMARK(BM_BareReadAndMatchFloor)->Arg(500)->Arg(1'000)->Arg(2'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Complexity(benchmark::oN);

void BM_CodeListDirectoryPage50(benchmark::State& state) {
  CodeToolsRequest request(wideFolder(10'000));
  for (auto _ : state) {
    const json answer = request.call(QStringLiteral("code_list_directory"), {{"path", "wide"}, {"page", 50}});
    // 10,000 entries at 200 a page make 50 pages, so page 50 must be full and have no successor.
    if (answer["entries"].size() != 200 || answer.contains("next_page")) std::abort();
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_CodeListDirectoryPage50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareReaddirAndSortFloor(benchmark::State& state) {
  const std::string folder = (wideFolder(10'000) + "/wide").toStdString();
  for (auto _ : state) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_BareReaddirAndSortFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace corvane
