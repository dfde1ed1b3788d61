#pragma once

#include "analysis/engine/folder/project_sandbox.h"
#include "analysis/runs/journal/run_records.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane {

// Size and modification time of the files a node cites, taken when the node is written, so that
// a later run can tell an unchanged node from one whose files moved on. Paths go through the
// project's sandbox: a file the model may not read is never stamped.
class EvidenceStamper {
 public:
  // Of an absolute path; none when the time is unknown.
  using ModifiedTime = std::function<std::optional<qint64>(const QString& absolutePath)>;

  // By default the sandbox's own file system tells the time.
  explicit EvidenceStamper(ProjectSandbox sandbox, ModifiedTime modified = {});

  // None for anything but a readable file of the project, or when its time is unknown.
  std::optional<EvidenceStamp> stamp(const QString& path) const;
  // Each distinct non-blank path that has a stamp.
  EvidenceStamps stampAll(const QStringList& paths) const;
  // True only when there are stored stamps, every non-blank path has one, and every stored file
  // still has the very size and time it had.
  bool unchanged(const EvidenceStamps& stored, const QStringList& paths) const;

 private:
  ProjectSandbox sandbox_;
  ModifiedTime modified_;
};

} // namespace corvane
