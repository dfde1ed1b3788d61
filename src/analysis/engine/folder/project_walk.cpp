/*
 * Walks a sandbox folder with a stack of folders to visit and a queue of events: next lists
 * folders until the queue holds something, then hands out its front.
 */
#include "analysis/engine/folder/project_walk.h"

#include "analysis/engine/sandbox/sandbox_violation.h"

#include <algorithm>

namespace corvane {

ProjectWalk::ProjectWalk(const ProjectSandbox& sandbox, QString start) : sandbox_(sandbox), start_(std::move(start)) {}

std::optional<WalkEvent> ProjectWalk::next() {
  if (!started_) {
    // Set before resolve can throw, so a call after a failed start reports the end instead of
    // throwing again.
    started_ = true;
    folders_.push_back(sandbox_.resolve(start_).relative);
  }
  while (pending_.empty() && !folders_.empty()) listNextFolder();
  if (pending_.empty()) return std::nullopt;
  WalkEvent event = std::move(pending_.front());
  pending_.pop_front();
  return event;
}

void ProjectWalk::listNextFolder() {
  const QString folder = folders_.back();
  folders_.pop_back();
  FolderListing listing;
  try {
    listing = sandbox_.list(folder);
  } catch (const SandboxViolation&) {
    pending_.push_back({WalkEvent::Type::entrySkipped, folder, QStringLiteral("unreadable")});
    return;
  }
  for (const SkippedEntry& skipped : listing.skipped)
    pending_.push_back({WalkEvent::Type::entrySkipped, skipped.path, skipped.reason});
  std::vector<QString> subFolders;
  for (const ListedEntry& entry : listing.entries) {
    if (!entry.isFolder)
      pending_.push_back({WalkEvent::Type::fileFound, entry.path, {}});
    else if (!entry.isLink)
      subFolders.push_back(entry.path);
  }
  // The stack is taken from its back, so sub-folders "a" and "b" go in as b, a and "a" is visited
  // first.
  folders_.insert(folders_.end(), subFolders.rbegin(), subFolders.rend());
}

} // namespace corvane
