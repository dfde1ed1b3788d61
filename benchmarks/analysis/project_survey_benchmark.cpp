// The project survey end to end (open the sandbox, walk, check and read every file) on generated
// trees of 2 KB files, beside a floor measured in the same run: a bare recursive readdir walk
// that opens and reads every file. The folder scan with its samples is set beside the survey
// alone, and the sub-project detection of 5,000 project-file paths beside sorting them.
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/folder/project_survey.h"
#include "analysis/engine/folder/workspace_detection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

// Const, so the flag that every survey and scan receives stays false for the whole process.
const std::atomic<bool> kGoOn{false};

// One generated tree per file count: 100 files a folder, a few secrets and tooling folders.
QString treeOf(int files) {
  // Kept until the process exits: the library may call a benchmark function several times to
  // settle its iteration count, and the bare walk and the survey must read the same files for one
  // size.
  static std::map<int, std::unique_ptr<QTemporaryDir>> trees;
  auto& tree = trees[files];
  if (!tree) {
    tree = std::make_unique<QTemporaryDir>();
    // Fifty lines of 41 bytes make 2,050, so the cut drops the last two bytes.
    const QByteArray body = QByteArray("int value = 42; // a line of source text\n").repeated(50).left(2'048);
    for (int i = 0; i < files; ++i) {
      const QString folder = tree->path() + QStringLiteral("/pkg%1/src").arg(i / 100);
      // QFile does not create parent folders, so the first file of each hundred makes them: file
      // 100 creates pkg1/src before it is opened.
      if (i % 100 == 0) {
        QDir().mkpath(folder);
        QDir().mkpath(tree->path() + QStringLiteral("/pkg%1/node_modules").arg(i / 100));
      }
      QFile file(folder + QStringLiteral("/file%1.c").arg(i));
      file.open(QIODevice::WriteOnly);
      file.write(body);
    }
    // Comes on top of the count: the tree for 2,500 holds 2,501 regular files, and the bare walk
    // reads this one too.
    QFile secret(tree->path() + "/.env");
    secret.open(QIODevice::WriteOnly);
    secret.write("TOKEN=1\n");
  }
  return tree->path();
}

// Keeps the folders still to visit on its own stack instead of recursing, and returns the byte
// total so that the reads have a result to keep.
std::int64_t bareWalkAndRead(const std::string& folder) {
  std::int64_t bytes = 0;
  std::vector<std::string> pending{folder};
  char buffer[8'192];
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    DIR* dir = ::opendir(current.c_str());
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir)) {
      // Without this skip, "." would be pushed again and again and the walk would not end. Other
      // dot names, such as .env, pass.
      if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0))) continue;
      const std::string path = current + '/' + entry->d_name;
      // The type comes from readdir itself, which spares a stat per entry. Symbolic links match
      // neither branch, so they are not followed.
      if (entry->d_type == DT_DIR) {
        pending.push_back(path);
      } else if (entry->d_type == DT_REG) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A 2,048-byte file takes two reads, the second returning 0 for the end.
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes += got;
        ::close(fd);
      }
    }
    ::closedir(dir);
  }
  return bytes;
}

void BM_BareWalkAndRead(benchmark::State& state) {
  // Generates the tree on first use, before the timed loop starts.
  const std::string root = QFile::encodeName(treeOf(int(state.range(0)))).toStdString();
  for (auto _ : state) benchmark::DoNotOptimize(bareWalkAndRead(root));
  state.SetComplexityN(state.range(0));
}

void BM_Survey(benchmark::State& state) {
  const QString root = treeOf(int(state.range(0)));
  for (auto _ : state) {
    // Opened anew in each iteration, so its cost is part of the measured time.
    ProjectSandbox sandbox = openProjectSandbox(root, localFileSystem());
    benchmark::DoNotOptimize(surveyProject(sandbox, kGoOn));
  }
  state.SetComplexityN(state.range(0));
}

void BM_SurveyWithSamples(benchmark::State& state) {
  const QString root = treeOf(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(scanProjectFolder(root, kGoOn, localFileSystem()));
}

QStringList manifestPaths(int count) {
  QStringList paths;
  // The app number keeps paths distinct while the groups repeat: 51 gives
  // apps/group1/app51/package.json.
  for (int i = 0; i < count; ++i) paths << QStringLiteral("apps/group%1/app%2/package.json").arg(i % 50).arg(i);
  return paths;
}

std::map<QString, int> sourceCounts(const QStringList& paths) {
  std::map<QString, int> counts;
  // Drops the file name, so the key is the folder: apps/group1/app51 maps to 3.
  for (const QString& path : paths) counts[path.section(u'/', 0, -2)] = 3;
  return counts;
}

void BM_SortManifestPaths(benchmark::State& state) {
  const QStringList paths = manifestPaths(int(state.range(0)));
  for (auto _ : state) {
    // A fresh copy each time, or later iterations would sort a list already in order.
    QStringList sorted = paths;
    sorted.sort();
    benchmark::DoNotOptimize(sorted);
  }
}

void BM_DetectSubprojects(benchmark::State& state) {
  const QStringList paths = manifestPaths(int(state.range(0)));
  const auto counts = sourceCounts(paths);
  const std::map<QString, QString> texts{{"package.json", R"({"workspaces": ["apps/**"]})"}};
  for (auto _ : state) benchmark::DoNotOptimize(detectSubprojects(paths, texts, counts));
}

void BM_DetectSubprojectsManyDoubleStars(benchmark::State& state) {
  const QStringList paths = manifestPaths(int(state.range(0)));
  const auto counts = sourceCounts(paths);
  QStringList glob;
  // Each double star can match zero or more folders, so apps/group1 can be spread over the 40 in
  // 820 ways before app* meets app51. A matcher that tries each split pays for that on every path.
  for (int i = 0; i < 40; ++i) glob << "**";
  glob << "app*";
  const std::map<QString, QString> texts{{"package.json", QStringLiteral(R"({"workspaces": ["%1"]})").arg(glob.join(u'/'))}};
  for (auto _ : state) benchmark::DoNotOptimize(detectSubprojects(paths, texts, counts));
}

} // namespace

// Without an argument, Complexity() picks the best-fitting curve from the sizes given to
// SetComplexityN.
BENCHMARK(BM_BareWalkAndRead)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Survey)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Complexity();
// Matches the largest survey size, so the two times can be compared directly.
BENCHMARK(BM_SurveyWithSamples)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortManifestPaths)->Arg(5'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectSubprojects)->Arg(5'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectSubprojectsManyDoubleStars)->Arg(5'000)->Unit(benchmark::kMillisecond);

} // namespace corvane
