/*
 * Turns the download registry, the model catalogue and the installed-models report into what the
 * downloads sheet shows. downloadEntries merges the three into one list for a runtime,
 * downloadSections groups that list under titles, and downloadRowTexts derives the texts, progress
 * bar and actions of a single entry. The functions keep no state between calls: a change in the
 * registry or the report shows up only when they are called again.
 */
#include "runtimes/downloads/download_sheet_model.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/time_text.h"
#include "runtimes/byte_size_text.h"
#include "runtimes/model_catalogue.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace corvane::runtimes {

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

// Decides whether a row has a progress bar. Queued is left out although isActive() counts it, so a
// waiting download sits under Ongoing without a bar.
bool isRunningStatus(DownloadStatus status) {
  return status == DownloadStatus::resolving || status == DownloadStatus::downloading || status == DownloadStatus::finalising ||
         status == DownloadStatus::stalled || status == DownloadStatus::detached;
}

// The switch has no default, so a compiler can warn when a status is added; the last return covers
// a value outside the enum.
QString statusLine(const ModelDownload& download, const QString& runtimeName) {
  switch (download.status) {
    case DownloadStatus::queued: return QStringLiteral("Queued");
    case DownloadStatus::resolving:
      return download.statusText.isEmpty() ? QStringLiteral("Preparing\u2026") : QStringLiteral("Preparing\u2026 ") + download.statusText;
    case DownloadStatus::downloading: return QStringLiteral("Downloading");
    case DownloadStatus::finalising: return QStringLiteral("Finalising\u2026");
    case DownloadStatus::stalled: return QStringLiteral("Stalled \u2014 no recent progress");
    case DownloadStatus::detached: return QStringLiteral("Still downloading in ") + runtimeName;
    case DownloadStatus::completed: return QStringLiteral("Downloaded");
    case DownloadStatus::failed: return QStringLiteral("Failed");
    case DownloadStatus::canceled: return QStringLiteral("Canceled");
  }
  return {};
}

// Detached and canceled fall back to a fixed text, while stalled and completed have a note only
// when statusText is filled. The other statuses have none: resolving puts its statusText in the
// status line, and a failure is told through the error text.
std::optional<QString> noteOf(const ModelDownload& download) {
  const QString& text = download.statusText;
  switch (download.status) {
    case DownloadStatus::stalled:
    case DownloadStatus::completed: return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    case DownloadStatus::detached:
      return text.isEmpty() ? QStringLiteral("Not watching. The transfer belongs to LM Studio and is still running \u2014 Reattach to follow it "
                                             "again, or cancel it in LM Studio's Downloads panel.")
                            : text;
    case DownloadStatus::canceled:
      return text.isEmpty() ? QStringLiteral("Canceled. Ollama keeps the layers it already fetched, so downloading again resumes rather than "
                                             "starting over.")
                            : text;
    default: return std::nullopt;
  }
}

} // namespace

QList<ModelDownloadEntry> downloadEntries(const QString& runtimeId, const DownloadRegistry& registry,
                                          const std::optional<InstalledModelsReport>& report) {
  QList<ModelDownloadEntry> entries;
  const QList<RecommendedModel> catalogue = recommendedModelsFor(runtimeId);
  entries.reserve(catalogue.size() + registry.downloads.size());
  // Catalogue models already in the list, so the second loop does not add their downloads again.
  QSet<QString> listed;
  for (const RecommendedModel& model : catalogue) {
    // A model missing from the report counts as not installed. A catalogue size of zero or less
    // becomes nullopt, so the row shows neither a size nor an estimate from it.
    ModelDownloadEntry entry{model.modelId, model.displayName, report ? report->installed.value(model.modelId, false) : false,
                             std::nullopt, model.sizeBytes > 0 ? std::optional<qint64>(model.sizeBytes) : std::nullopt};
    // The record is copied, because find returns a pointer into the registry and the entry may
    // outlive it.
    if (const ModelDownload* download = registry.find({model.modelId, runtimeId})) entry.download = *download;
    entries.append(std::move(entry));
    listed.insert(model.modelId);
  }
  for (const ModelDownload& download : registry.downloads) {
    if (download.key.runtimeId != runtimeId || listed.contains(download.key.model)) continue;
    // Sizes come only from the catalogue and the report is read only for catalogue models, so
    // these entries have no size and installed is false.
    entries.append(ModelDownloadEntry{download.key.model, download.displayName, false, download, std::nullopt});
  }
  return entries;
}

QList<ModelDownloadSection> downloadSections(const QList<ModelDownloadEntry>& entries) {
  // The loop below addresses these sections by index, so their order must match it. Empty ones are
  // removed only after the loop, since removing them earlier would shift the indexes.
  QList<ModelDownloadSection> sections{{QStringLiteral("Ongoing"), QStringLiteral("downloads-section-ongoing"), {}},
                                       {QStringLiteral("Failed"), QStringLiteral("downloads-section-failed"), {}},
                                       {QStringLiteral("Completed"), QStringLiteral("downloads-section-completed"), {}},
                                       {QStringLiteral("Available"), QStringLiteral("downloads-section-available"), {}}};
  // Separate tests, not a chain: an installed model that is being downloaded again lands in
  // Ongoing and Completed. Each entry finds at least one section, since one without a download is
  // either installed, hence Completed, or Available.
  for (const ModelDownloadEntry& entry : entries) {
    const std::optional<ModelDownload>& download = entry.download;
    if (download && download->isActive()) sections[0].entries.append(entry);
    if (download && download->status == DownloadStatus::failed) sections[1].entries.append(entry);
    if (entry.installed || (download && download->status == DownloadStatus::completed)) sections[2].entries.append(entry);
    // A canceled download puts a model that is not installed back on offer.
    if (!entry.installed && (!download || download->status == DownloadStatus::canceled)) sections[3].entries.append(entry);
  }
  sections.removeIf([](const ModelDownloadSection& section) { return section.entries.isEmpty(); });
  return sections;
}

// Rounds to whole bytes before formatting: 2,500,000.4 gives "2.5 MB/s".
std::optional<QString> rateText(std::optional<double> bytesPerSecond) {
  if (!bytesPerSecond || *bytesPerSecond < 1) return std::nullopt;
  const std::optional<QString> size = formatByteSize(qint64(std::llround(*bytesPerSecond)));
  return size ? std::optional<QString>(*size + QStringLiteral("/s")) : std::nullopt;
}

std::optional<QString> remainingText(std::optional<qint64> seconds) {
  if (!seconds || *seconds < 0) return std::nullopt;
  // The limit is inclusive: 86,400 seconds already read "over a day left", while 86,399 are still
  // written out as a duration.
  if (*seconds >= kDaySeconds) return QStringLiteral("over a day left");
  return formatDurationHms(std::chrono::seconds(*seconds)) + QStringLiteral(" left");
}

// An entry without a download returns early, with either its size and a start action or the status
// "Downloaded". Otherwise the texts come from the record, and the actions are appended in the
// order the row lists them.
DownloadRowTexts downloadRowTexts(const ModelDownloadEntry& entry, const QString& runtimeId, bool supportsDownloads) {
  DownloadRowTexts texts;
  const QString runtimeName = providerPresetById(runtimeId).label;
  texts.title = entry.displayName;
  texts.subtitle = entry.modelId;
  texts.lmStudio = runtimeId == QLatin1String("lmstudio");
  if (!entry.download) {
    if (entry.installed) texts.status = QStringLiteral("Downloaded");
    else texts.size = formatByteSize(entry.sizeBytes);
    if (!entry.installed) texts.actions = {DownloadAction::start};
    return texts;
  }
  const ModelDownload& download = *entry.download;
  texts.status = statusLine(download, runtimeName);
  if (isRunningStatus(download.status)) {
    texts.bar = true;
    // A total that is missing or zero leaves the fraction unset and avoids a division by zero.
    // With 250 of 1,000 bytes it is 0.25; the clamp keeps it at 1.0 when more bytes arrive than
    // were announced.
    if (download.bytesTotal && *download.bytesTotal > 0)
      texts.fraction = std::clamp(double(download.bytesDone.value_or(0)) / double(*download.bytesTotal), 0.0, 1.0);
  }
  // Byte counts take precedence over progressText, which is used only when no count exists. With
  // 1,500,000 of 3,000,000 bytes the text is "1.5 MB of 3 MB"; without a total it is "1.5 MB".
  if (download.bytesDone) {
    const QString done = formatByteSize(download.bytesDone).value_or(QString());
    const std::optional<QString> total = formatByteSize(download.bytesTotal);
    texts.bytes = total ? done + QStringLiteral(" of ") + *total : done;
  } else if (download.progressText) {
    texts.bytes = *download.progressText;
  }
  const bool totalKnown = download.bytesTotal && *download.bytesTotal > 0;
  // The catalogue's size stands in until the download states a positive total. The dereference
  // relies on sizeBytes not being negative, which downloadEntries ensures by storing only positive
  // sizes.
  if (!totalKnown && entry.sizeBytes) texts.estimate = QStringLiteral("~") + *formatByteSize(entry.sizeBytes) + QStringLiteral(" expected");
  // The samples describe past readings, so speed and time left are shown only while the transfer
  // is running and in the downloading state.
  if (download.status == DownloadStatus::downloading && download.running) {
    texts.rate = rateText(download.samples.bytesPerSecond());
    texts.eta = remainingText(download.samples.secondsRemaining(download.bytesDone, download.bytesTotal));
  }
  texts.note = noteOf(download);
  if (download.status == DownloadStatus::failed) texts.error = download.errorMessage.value_or(QString());

  // Returns before the rules below, so a canceled download offers start and not discard, even with
  // bytes already counted.
  if (download.status == DownloadStatus::canceled) {
    if (!entry.installed) texts.actions = {DownloadAction::start};
    return texts;
  }
  if (download.status == DownloadStatus::detached || download.status == DownloadStatus::stalled) texts.actions.append(DownloadAction::reattach);
  if (download.status == DownloadStatus::failed) texts.actions.append(DownloadAction::retry);
  // Discard needs bytes to throw away and no running transfer. A failed download with 500 bytes
  // done gets retry and then discard where the runtime supports downloads; with no bytes it gets
  // retry alone.
  if (download.bytesDone.value_or(0) > 0 && download.status != DownloadStatus::completed && !download.running && supportsDownloads)
    texts.actions.append(DownloadAction::discard);
  // Queued is tested separately, so a download that waits can be canceled before it is running.
  if (download.running || download.status == DownloadStatus::queued) texts.actions.append(DownloadAction::cancel);
  if (download.status == DownloadStatus::completed) texts.actions.append(DownloadAction::completedMark);
  return texts;
}

} // namespace corvane::runtimes
