// Declaration files and evidence lists come from the user's project and map: their readers answer
// or decline, never fail, and the detection built on them keeps its promises on any input. The
// first line is also read as a glob and the second as a path.
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/folder/workspace_detection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)yamlBlockList(text, QStringLiteral("packages"));
  (void)readPackageJsonWorkspaces(text);
  (void)cargoWorkspaceMembers(text);
  (void)goWorkUses(text);
  (void)parseEvidenceList(text);

  const QStringList lines = text.split(u'\n');
  const QString glob = lines.value(0);
  const QString path = lines.value(1);
  if (!WorkspaceGlob(QStringLiteral("**")).matches(path)) __builtin_trap();
  if (!glob.contains(u'*') && !WorkspaceGlob(glob).matches(glob)) __builtin_trap();
  (void)WorkspaceGlob(glob).matches(path);

  std::map<QString, int> counts;
  for (const QString& line : lines) counts[line.section(u'/', 0, -2)] += 1;
  const std::map<QString, QString> texts{{"package.json", text}, {"pnpm-workspace.yaml", text}, {"Cargo.toml", text},
                                         {"go.work", text}, {"pubspec.yaml", text}};
  const std::vector<Subproject> found = detectSubprojects(lines, texts, counts);
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].path.isEmpty() || found[i].sourceFiles < 1) __builtin_trap();
    if (i > 0 && found[i - 1].sourceFiles < found[i].sourceFiles) __builtin_trap();
    // Only outermost folders: none is another one or lies inside it.
    for (std::size_t j = 0; j < found.size(); ++j)
      if (j != i && (found[j].path == found[i].path || found[j].path.startsWith(found[i].path + u'/'))) __builtin_trap();
  }
  return 0;
}
