#pragma once

#include "analysis/engine/folder/project_sandbox.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace corvane {

struct WalkEvent {
  enum class Type { fileFound, entrySkipped };
  Type type = Type::fileFound;
  QString path;
  QString reason;  // for a skipped entry
  bool operator==(const WalkEvent&) const = default;
};

// Every file below a folder of the sandbox, depth first: each folder's skipped entries, then its
// files by lower-cased name, then its sub-folders in that order. Pulled one event at a time, so
// nothing is listed before it is asked for and a caller that stops asking stops the walk. Links
// to folders are never followed. Holds only the folders still to visit.
class ProjectWalk {
 public:
  explicit ProjectWalk(const ProjectSandbox& sandbox, QString start = {});

  // The next event, or nothing at the end. Throws the start's SandboxViolation on the first call.
  std::optional<WalkEvent> next();

 private:
  void listNextFolder();

  const ProjectSandbox& sandbox_;
  QString start_;
  bool started_ = false;
  std::vector<QString> folders_;
  std::deque<WalkEvent> pending_;
};

} // namespace corvane
