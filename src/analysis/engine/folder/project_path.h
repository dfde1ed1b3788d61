#pragma once

#include "analysis/engine/sandbox/sandbox_violation.h"

#include <QString>
#include <QStringList>

namespace corvane {

// The hint of every refusal of a path that is not relative to the project folder.
QString relativePathHint();

// A tool's path argument as a path relative to the project folder: trimmed, "\" read as "/",
// empty and "." segments dropped, joined with "/" ("" names the folder itself). Throws
// SandboxViolation for absolute paths, "..", NUL characters and names no file system accepts.
// Touches no disk.
QString normaliseProjectPath(const QString& path);

// A segment with ":", a trailing "." or blank, or a reserved device name before its first ".".
bool isInvalidPathSegment(const QString& segment);

// `deniedPath` for a path inside generated or tooling folders.
SandboxViolation ignoredPathViolation(const QString& relative);
// `missing` for a path that is not in the project folder.
SandboxViolation missingPathViolation(const QString& relative);
// Whether any segment of a relative path is an ignored folder name.
bool hasIgnoredSegment(const QStringList& segments);

// Absolute, resolved paths on this machine ("/" separated, no trailing "/" but for the root).
QString joinPath(const QString& root, const QStringList& segments);
bool samePath(const QString& a, const QString& b);
// Whether child lies strictly inside parent.
bool isWithinPath(const QString& parent, const QString& child);
// The segments of child below parent; empty when child is parent or not inside it.
QStringList relativePathParts(const QString& parent, const QString& child);

} // namespace corvane
