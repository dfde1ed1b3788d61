/*
 * Checks what a download sheet shows for each model. The functions under test turn a download
 * record, the installed state and an expected size into texts and allowed actions, and sort the
 * models of one runtime into sections. Records are built in memory and the sample times behind the
 * rate are set by hand, so the figures do not depend on a server or the clock.
 */
#include "runtimes/downloads/download_sheet_model.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

using A = DownloadAction;

ModelDownload record(const QString& model, const QString& runtime, DownloadStatus status) {
  ModelDownload download;
  download.key = {model, runtime};
  download.displayName = model;
  download.status = status;
  return download;
}

TEST(DownloadSheetTexts, RateAndTimeLeft) {
  EXPECT_EQ(rateText(std::nullopt), std::nullopt);
  EXPECT_EQ(rateText(0.5), std::nullopt);
  EXPECT_EQ(rateText(2'500'000.4), "2.5 MB/s");
  EXPECT_EQ(remainingText(-1), std::nullopt);
  EXPECT_EQ(remainingText(65), "0:01:05 left");
  // 86,399 seconds is 23 * 3,600 + 59 * 60 + 59, the last value shown as a clock reading; from a
  // full day on, the text gives no figure.
  EXPECT_EQ(remainingText(86'399), "23:59:59 left");
  EXPECT_EQ(remainingText(86'400), "over a day left");
}

TEST(DownloadSheetTexts, ActionsFollowTheRecord) {
  struct Case {
    const char* name;
    QString runtime;
    DownloadStatus status;
    std::optional<qint64> bytes;
    bool running;
    bool supports;
    bool installed;
    QList<DownloadAction> actions;
  };
  // In these rows discard needs bytes already fetched and a driver that can clear them: if either
  // is lacking, a stalled or detached download offers reattach alone. A canceled download can
  // start again unless the model is installed.
  const QList<Case> cases = {
      {"stalled LM Studio with bytes", "lmstudio", DownloadStatus::stalled, 500, false, true, false, {A::reattach, A::discard}},
      {"stalled, the driver cannot clear", "lmstudio", DownloadStatus::stalled, 500, false, false, false, {A::reattach}},
      {"detached without bytes", "lmstudio", DownloadStatus::detached, std::nullopt, false, true, false, {A::reattach}},
      {"queued", "ollama", DownloadStatus::queued, std::nullopt, false, true, false, {A::cancel}},
      {"downloading", "ollama", DownloadStatus::downloading, 10, true, true, false, {A::cancel}},
      {"failed with bytes", "ollama", DownloadStatus::failed, 10, false, true, false, {A::retry, A::discard}},
      {"completed", "ollama", DownloadStatus::completed, 10, false, true, true, {A::completedMark}},
      {"canceled, not installed", "ollama", DownloadStatus::canceled, 10, false, true, false, {A::start}},
      {"canceled, installed", "ollama", DownloadStatus::canceled, 10, false, true, true, {}},
  };
  for (const Case& c : cases) {
    ModelDownload download = record("m", c.runtime, c.status);
    download.bytesDone = c.bytes;
    download.running = c.running;
    const DownloadRowTexts texts = downloadRowTexts({"m", "m", c.installed, download, std::nullopt}, c.runtime, c.supports);
    EXPECT_EQ(texts.actions, c.actions) << c.name;
  }
  // Without a record the installed flag decides: start, or nothing at all.
  EXPECT_EQ(downloadRowTexts({"m", "m", false, std::nullopt, 1'200'000}, "ollama", true).actions, QList<A>{A::start});
  EXPECT_EQ(downloadRowTexts({"m", "m", false, std::nullopt, 1'200'000}, "ollama", true).size, "1.2 MB");
  EXPECT_TRUE(downloadRowTexts({"m", "m", true, std::nullopt, 1'200'000}, "ollama", true).actions.isEmpty());
}

TEST(DownloadSheetTexts, FiguresAndNotes) {
  const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'000'000, QTimeZone::utc());
  ModelDownload download = record("m", "ollama", DownloadStatus::downloading);
  download.running = true;
  download.bytesDone = 1'000'000;
  download.bytesTotal = 3'000'000;
  // Two samples one second apart give 1,000,000 bytes a second, and the remaining 2,000,000 bytes
  // then take 2 seconds.
  download.samples = DownloadProgressSamples().added(0, t0).added(1'000'000, t0.addSecs(1));
  DownloadRowTexts texts = downloadRowTexts({"m", "m", false, download, 5'000'000}, "ollama", true);
  EXPECT_EQ(texts.bytes, "1 MB of 3 MB");
  // The record has its own total, so the expected 5 MB is not shown.
  EXPECT_EQ(texts.estimate, std::nullopt);
  EXPECT_EQ(texts.rate, "1 MB/s");
  EXPECT_EQ(texts.eta, "0:00:02 left");
  // Exact comparison works because 1,000,000 / 3,000,000 and 1 / 3 round to the same double.
  EXPECT_EQ(texts.fraction, 1.0 / 3.0);
  // Not running here: no rate and no time left.
  download.running = false;
  texts = downloadRowTexts({"m", "m", false, download, 5'000'000}, "ollama", true);
  EXPECT_EQ(texts.rate, std::nullopt);
  EXPECT_EQ(texts.eta, std::nullopt);

  ModelDownload resolving = record("m", "ollama", DownloadStatus::resolving);
  resolving.statusText = "preparing";
  texts = downloadRowTexts({"m", "m", false, resolving, 5'000'000}, "ollama", true);
  EXPECT_EQ(texts.status, "Preparing\u2026 preparing");
  // With no bytes and no total yet, the expected size is shown instead, and the bar appears
  // without a fraction.
  EXPECT_EQ(texts.estimate, "~5 MB expected");
  EXPECT_TRUE(texts.bar);
  EXPECT_EQ(texts.fraction, std::nullopt);

  ModelDownload detached = record("m", "lmstudio", DownloadStatus::detached);
  texts = downloadRowTexts({"m", "m", false, detached, std::nullopt}, "lmstudio", true);
  EXPECT_EQ(texts.status, "Still downloading in LM Studio");
  EXPECT_TRUE(texts.note->startsWith("Not watching."));
  EXPECT_TRUE(texts.lmStudio);
}

TEST(DownloadSheetEntries, SectionsAndTheirOrder) {
  DownloadRegistry registry;
  // The failed record comes first here but last among the entries, so the order is not the
  // registry's. The LM Studio record must not show up for Ollama, hence the single ongoing entry
  // below.
  registry.downloads = {record("zz/other", "ollama", DownloadStatus::failed), record("qwen2.5:7b", "ollama", DownloadStatus::downloading),
                        record("qwen/qwen2.5-7b", "lmstudio", DownloadStatus::downloading)};
  const InstalledModelsReport report{true, {{"mistral:7b", true}}};
  const QList<ModelDownloadEntry> entries = downloadEntries("ollama", registry, report);
  EXPECT_EQ(entries.first().modelId, "qwen2.5:7b");
  EXPECT_EQ(entries.last().modelId, "zz/other");
  EXPECT_EQ(entries.last().sizeBytes, std::nullopt);
  const QList<ModelDownloadSection> sections = downloadSections(entries);
  ASSERT_EQ(sections.size(), 4);
  EXPECT_EQ(sections[0].key, "downloads-section-ongoing");
  EXPECT_EQ(sections[0].entries.size(), 1);
  EXPECT_EQ(sections[1].entries.first().modelId, "zz/other");
  EXPECT_EQ(sections[2].entries.first().modelId, "mistral:7b");
  // Before the report nothing counts as installed.
  const QList<ModelDownloadSection> early = downloadSections(downloadEntries("ollama", registry, std::nullopt));
  // One section fewer than with the report: mistral:7b cannot count as installed, and a section
  // without entries is left out.
  EXPECT_EQ(early.size(), 3);
  EXPECT_TRUE(downloadSections({}).isEmpty());
}

} // namespace
} // namespace corvane::runtimes
