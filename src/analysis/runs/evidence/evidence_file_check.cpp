/*
 * Follows links in both the project root and the cited file, then judges the real paths: missing
 * when either does not resolve, outside when the file is not under the root, else present. A
 * present file comes back for opening or, when the path's rule or the disk forbids that, as an
 * item to reveal.
 */
#include "analysis/runs/evidence/evidence_file_check.h"

#include <QDir>
#include <QFileInfo>

namespace corvane {
namespace {

constexpr auto kAnyExecuteBit = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

bool liesUnder(const QString& path, const QString& folder) {
  // The added slash keeps a sibling out: with folder "/p", "/p/a.txt" lies under it but
  // "/project/a.txt" does not. The folder itself does not count either.
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

EvidenceFileCheck checkEvidenceFile(const QString& root, const ResolvedEvidencePath& resolved) {
  const QString realRoot = QFileInfo(QDir::cleanPath(root.trimmed())).canonicalFilePath();
  const QFileInfo file(resolved.filePath);
  const QString realFile = file.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, and the default result says
  // missing.
  if (realRoot.isEmpty() || realFile.isEmpty()) return {};
  if (!liesUnder(realFile, realRoot)) return {EvidenceFileState::outside, {}, true};

  const QFileInfo real(realFile);
  const bool mayOpen = !resolved.openRefused && real.isFile() && !(real.permissions() & kAnyExecuteBit);
  if (mayOpen) return {EvidenceFileState::present, realFile, false};

  // The bundle folder is revealed rather than the file; it is checked the same way.
  const QString realItem =
      resolved.revealItem == resolved.filePath ? realFile : QFileInfo(resolved.revealItem).canonicalFilePath();
  if (realItem.isEmpty()) return {};
  if (!liesUnder(realItem, realRoot)) return {EvidenceFileState::outside, {}, true};
  return {EvidenceFileState::present, realItem, true};
}

} // namespace corvane
