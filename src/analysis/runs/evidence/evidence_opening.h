#pragma once

#include "analysis/runs/evidence/evidence_path.h"

#include <QString>

namespace corvane {

class ClipboardService;
class LocalFileOpener;

namespace evidence_text {
inline const QString missing = QStringLiteral("This file is no longer in the project folder.");
inline const QString outside = QStringLiteral("This file leads outside the project folder, so it is not opened.");
inline const QString notOpened = QStringLiteral("Nothing on this system opened the file. Its path was copied instead.");
} // namespace evidence_text

// Checks the cited file and opens it with its default application or shows it in its folder.
// Returns the message for the file's row, empty once it was shown. When nothing could show it,
// its path goes to the clipboard so the user can reach it by hand. Never throws.
QString openEvidenceFile(const QString& root, const ResolvedEvidencePath& resolved, LocalFileOpener& opener,
                         ClipboardService& clipboard);

} // namespace corvane
