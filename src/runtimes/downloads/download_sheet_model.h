#pragma once

#include "runtimes/downloads/download_types.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::runtimes {

// One model line of the downloads sheet.
struct ModelDownloadEntry {
  QString modelId;
  QString displayName;
  bool installed = false;
  std::optional<ModelDownload> download;
  std::optional<qint64> sizeBytes;  // the catalogue's download size
  bool operator==(const ModelDownloadEntry&) const = default;
};

struct ModelDownloadSection {
  QString title;
  QString key;
  QList<ModelDownloadEntry> entries;
};

// The runtime's catalogue models in catalogue order, then the other downloads of that runtime in
// registry order. Before the report every model counts as not installed.
QList<ModelDownloadEntry> downloadEntries(const QString& runtimeId, const DownloadRegistry& registry,
                                          const std::optional<InstalledModelsReport>& report);
// Ongoing, Failed, Completed, Available; empty sections left out. An entry may be in two.
QList<ModelDownloadSection> downloadSections(const QList<ModelDownloadEntry>& entries);

// "2.5 MB/s"; none without a rate or below one byte a second.
std::optional<QString> rateText(std::optional<double> bytesPerSecond);
// "0:01:05 left", "over a day left"; none without a time or for a negative one.
std::optional<QString> remainingText(std::optional<qint64> seconds);

enum class DownloadAction { reattach, retry, discard, cancel, completedMark, start };

// Everything a row shows, so that an unchanged row is left as it is.
struct DownloadRowTexts {
  QString title;
  QString subtitle;
  std::optional<QString> size;    // without a record
  std::optional<QString> status;
  bool bar = false;
  std::optional<double> fraction;  // none: indeterminate
  std::optional<QString> bytes;
  std::optional<QString> estimate;
  std::optional<QString> rate;
  std::optional<QString> eta;
  std::optional<QString> note;
  std::optional<QString> error;
  QList<DownloadAction> actions;
  bool lmStudio = false;  // Cancel reads "Detach"
  bool operator==(const DownloadRowTexts&) const = default;
};

DownloadRowTexts downloadRowTexts(const ModelDownloadEntry& entry, const QString& runtimeId, bool supportsDownloads);

} // namespace corvane::runtimes
