/*
 * Takes size and time stamps of cited files and later compares them with the files as they are
 * now. Both directions go through the same stamping step, so a file that can no longer be resolved
 * or read counts as changed and does not raise an error.
 */
#include "analysis/engine/run/evidence_stamper.h"

#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <utility>

namespace corvane {

EvidenceStamper::EvidenceStamper(ProjectSandbox sandbox, ModifiedTime modified)
    : sandbox_(std::move(sandbox)), modified_(std::move(modified)) {
  if (!modified_) {
    const ProjectFileSystem* files = &sandbox_.fileSystem();
    // The sandbox keeps its file system alive for as long as the stamper lives.
    modified_ = [files](const QString& path) { return files->modifiedMs(path); };
  }
}

std::optional<EvidenceStamp> EvidenceStamper::stamp(const QString& path) const {
  try {
    // Resolving comes first, so size and time are only asked for a path the sandbox let through. A
    // refused path gives no stamp silently; other errors are logged as well.
    const ResolvedPath resolved = sandbox_.resolve(path);
    if (resolved.kind != FsKind::file) return std::nullopt;
    const std::optional<qint64> modified = modified_(resolved.absolute);
    if (!modified) return std::nullopt;
    return EvidenceStamp{sandbox_.fileSystem().size(resolved.absolute), *modified};
  } catch (const SandboxViolation&) {
    return std::nullopt;
  } catch (...) {
    Log::debug(QStringLiteral("[analysis] an evidence file could not be stamped"),
               LogFields{ErrorLogField(QStringLiteral("err"), std::current_exception())});
    return std::nullopt;
  }
}

EvidenceStamps EvidenceStamper::stampAll(const QStringList& paths) const {
  EvidenceStamps stamps;
  for (const QString& path : paths) {
    // Stamps are keyed by the trimmed path, and the comparison below trims in the same way, so "
    // a.cpp" and "a.cpp" share one entry.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || stamps.contains(trimmed)) continue;
    if (const std::optional<EvidenceStamp> found = stamp(trimmed)) stamps.insert(trimmed, *found);
  }
  return stamps;
}

bool EvidenceStamper::unchanged(const EvidenceStamps& stored, const QStringList& paths) const {
  // With nothing stored there is no proof that anything stayed the same, so even an empty list of
  // paths is answered with false.
  if (stored.isEmpty()) return false;
  for (const QString& path : paths)
    if (!path.trimmed().isEmpty() && !stored.contains(path.trimmed())) return false;
  // A missing stamp differs from any stored one. A file stored with size 120 that now has 121, or
  // is gone, makes the result false.
  for (auto it = stored.cbegin(); it != stored.cend(); ++it)
    if (stamp(it.key()) != it.value()) return false;
  return true;
}

} // namespace corvane
