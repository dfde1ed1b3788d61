#pragma once

#include <QString>

#include <optional>

namespace corvane {

// Where a cited project file lies and how it may be shown. `revealItem` is what the file manager
// selects when the file is not opened: the file itself, or the bundle folder that holds it (an
// application or package folder would run or open as a whole, so the folder above it is shown).
struct ResolvedEvidencePath {
  QString filePath;
  QString folderToReveal;
  QString revealItem;
  // The file must not be handed to its default application.
  bool openRefused = false;

  bool operator==(const ResolvedEvidencePath&) const = default;
};

// `relativePath` (from a model's answer or a received map, as written) under the absolute folder `root`, or
// none when the root is not absolute or the path could leave it: empty, absolute, a drive, a
// colon, a control character, a ".." segment, or a segment ending in a dot or a blank. "\" splits
// like "/", since received maps may hold either.
std::optional<ResolvedEvidencePath> resolveEvidencePath(const QString& root, const QString& relativePath);

// Whether `relativePath` is well formed, whatever folder it will be read under.
bool isWellFormedEvidencePath(const QString& relativePath);

} // namespace corvane
