#pragma once

#include <QSet>
#include <QString>

namespace corvane {

// A title made safe as a file name without extension: no path separators, reserved or control
// characters, one space for each run of white space, at most 80 UTF-16 units (never half a
// surrogate pair), and "corvane" when nothing is left.
QString sanitizeFileName(const QString& title);

// The base name with ".mm", numbered " (2)", " (3)"… while a name of the run (compared without
// letter case) already has it; records the chosen name in `used`.
QString uniqueExportFileName(const QString& baseName, QSet<QString>& used);

} // namespace corvane
