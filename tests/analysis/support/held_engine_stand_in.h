/*
 * Reports a run's ids and lifecycle from plain members that a test moves with start() and end().
 * Each of the two sets its flag before it emits, so a slot that asks the engine already sees the
 * new state.
 */
#pragma once

#include "analysis/runs/journal/current_analysis.h"

namespace corvane::test {

// An analysis engine as the application holds it, its session moved by the test.
class HeldEngineStandIn : public HeldAnalysisEngine {
  Q_OBJECT

 public:
  HeldEngineStandIn(QString runId, QString mapId, std::optional<QString> sheetId = std::nullopt)
      : runId_(std::move(runId)), mapId_(std::move(mapId)), sheetId_(std::move(sheetId)) {}

  QString runId() const override { return runId_; }
  QString mapId() const override { return mapId_; }
  std::optional<QString> sheetId() const override { return sheetId_; }
  bool started() const override { return started_; }
  bool ended() const override { return ended_; }
  bool closing() const override { return closing_; }
  // Only records the request: no signal goes out, and ended() stays as it was until the test calls
  // end().
  void close() override {
    closing_ = true;
    ++closeCalls;
  }

  void start() {
    started_ = true;
    emit sessionStarted();
  }
  void end() {
    ended_ = true;
    emit sessionEnded();
  }

  int closeCalls = 0;

 private:
  QString runId_;
  QString mapId_;
  std::optional<QString> sheetId_;
  bool started_ = false;
  bool ended_ = false;
  bool closing_ = false;
};

} // namespace corvane::test
