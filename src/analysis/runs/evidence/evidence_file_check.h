#pragma once

#include "analysis/runs/evidence/evidence_path.h"

#include <QString>

namespace corvane {

enum class EvidenceFileState { present, outside, missing };

// What a cited file turned out to be when the user asked for it. `target` (present only) is the
// real path to hand over, links resolved and checked to lie inside the project: the file itself
// when it may be opened, else the item to select in its folder.
struct EvidenceFileCheck {
  EvidenceFileState state = EvidenceFileState::missing;
  QString target;
  bool reveal = true;

  bool operator==(const EvidenceFileCheck&) const = default;
};

// Looks at the disk just before the file is shown, since the file may have been swapped for a
// link out of the project after the row was built. Only a regular file without an executable bit
// and of an openable type is opened; anything else present is revealed.
EvidenceFileCheck checkEvidenceFile(const QString& root, const ResolvedEvidencePath& resolved);

} // namespace corvane
