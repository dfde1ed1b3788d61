#pragma once

#include "analysis/runs/journal/analysis_journal.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;

// What the writer asks of the engine: the map node and the evidence stamps it recorded for a
// key, and what to do when the map turns out to be gone.
struct RunNodeWriterHooks {
  std::function<std::optional<QString>(const QString& key)> mapNodeIdOf;
  std::function<EvidenceStamps(const QString& key)> stampsOf;
  std::function<void()> onMapGone;
};

// Keeps one run's journal in step with the run loop. Every write goes through the guard: once
// the run's map is gone the writer disables itself, tells the engine once, and writes nothing
// more, so no run row outlives its map. A write that reports false was not made.
class RunNodeWriter {
 public:
  RunNodeWriter(AppDatabase& database, AnalysisJournal& journal, QString runId, QString mapId, RunNodeWriterHooks hooks);

  bool disabled() const { return disabled_; }

  // The run with its root; the root's missing map node comes from the engine.
  bool insertRun(const AnalysisRun& run, AnalysisRunNode root);
  bool deleteRun();
  bool restartRun(int maxLevel);
  std::optional<AnalysisRunSnapshot> readRun();
  // The node and its new children, each given the map node and stamps the engine knows of when
  // it has none.
  bool recordExpansion(ExpansionRecord expansion);
  bool recordDigest(const QString& digest, qint64 bytesRead);
  bool endRun(AnalysisRunState state, bool complete, std::optional<ExpansionFailure> failure);
  bool setStopReason(AnalysisStopReason reason);
  bool appendEvents(const QList<AnalysisRunEvent>& events);

  // Runs `write` unless disabled. A map gone under it disables the writer and gives false; any
  // other failure is the caller's.
  bool guard(const std::function<void()>& write);

 private:
  AnalysisRunNode filledIn(AnalysisRunNode node) const;
  bool mapRowExists() const;
  void disable();

  AppDatabase& database_;
  AnalysisJournal& journal_;
  QString runId_;
  QString mapId_;
  RunNodeWriterHooks hooks_;
  bool disabled_ = false;
};

} // namespace corvane
