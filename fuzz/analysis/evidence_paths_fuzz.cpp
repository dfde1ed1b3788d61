// Evidence lists and the paths in them come from a model's answer or a received map: the list
// reader keeps each distinct path once, and no path resolves to anything outside the project
// folder. The input is read as a node's evidence list, and each line as a cited path.
#include "analysis/runs/evidence/evidence_path.h"
#include "view/canvas/analysis_marks.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

const QString kRoot = QStringLiteral("/home/me/project");

// The file lies strictly below the root and each step on the way is a plain name.
void checkResolved(const QString& relative) {
  using namespace corvane;
  const auto resolved = resolveEvidencePath(kRoot, relative);
  if (!resolved) return;
  if (!resolved->filePath.startsWith(kRoot + u'/')) __builtin_trap();
  for (const QString& segment : resolved->filePath.mid(kRoot.size() + 1).split(u'/'))
    if (segment.isEmpty() || segment == u'.' || segment == QStringLiteral("..") || segment.contains(u'\\')) __builtin_trap();
  if (resolved->revealItem != resolved->filePath && !resolved->filePath.startsWith(resolved->revealItem + u'/'))
    __builtin_trap();
  if (!resolved->revealItem.startsWith(resolved->folderToReveal + u'/')) __builtin_trap();
  if (!resolved->folderToReveal.startsWith(kRoot)) __builtin_trap();
  if (isWellFormedEvidencePath(relative) != true) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace corvane;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  MapNode node;
  node.attributes = {{analysis_attribute::evidence, text}};
  const QStringList paths = evidenceOf(node);
  QSet<QString> seen;
  for (const QString& path : paths) {
    if (path.isEmpty() || path != path.trimmed() || seen.contains(path)) __builtin_trap();
    seen.insert(path);
    checkResolved(path);
  }
  for (const QString& line : text.split(u'\n')) checkResolved(line);
  return 0;
}
