#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

struct ReleaseNotes {
  QString version;
  QString markdown;
  bool operator==(const ReleaseNotes&) const = default;
};

// "docs/releases/v<version>.md" from the asset folder; nothing when absent or blank.
std::optional<ReleaseNotes> loadReleaseNotesAsset(const QString& assetsFolder, const QString& version);

// The notes of the running version, or else of the newest bundled release not newer than it.
std::optional<ReleaseNotes> loadCurrentReleaseNotes(const QString& assetsFolder, const QString& runningVersion);

} // namespace corvane
