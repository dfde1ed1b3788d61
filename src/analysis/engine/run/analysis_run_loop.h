#pragma once

#include "analysis/engine/run/expansion_queue.h"
#include "analysis/engine/run/run_node_writer.h"
#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/run/run_request.h"
#include "platform/cancel_token.h"

#include <QObject>
#include <QSet>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace corvane {

// What the digest request of a run gave.
struct DigestOutcome {
  enum class Kind { cancelled, failed, digest };
  Kind kind = Kind::cancelled;
  std::optional<ExpansionFailure> failure;
  FailureDetail detail;
  QString text;
  RequestStats stats;
};
// Stopped early, a failure, a failed agent, no tools, an answer, another stop (budget), or
// nothing decided, in that order.
DigestOutcome readDigestOutcome(const AgentRunOutcome& run);

// What the loop asks of the requester and of the engine. No reuse check: every node is asked.
struct RunLoopHooks {
  std::function<QCoro::Task<ExpansionOutcome>(ExpansionTarget, std::shared_ptr<CancelToken>, QString digest,
                                              QSet<QString> knownKeys)>
      request;
  std::function<QCoro::Task<DigestOutcome>(ExpansionTarget, std::shared_ptr<CancelToken>)> digest;
  std::function<QCoro::Task<void>(NodeOutcome)> writeOutcome;
  std::function<std::optional<ReuseMatch>(const ExpansionTarget&)> findReuse;
  std::function<bool(const QString& key)> isStillOnMap;
  // Once a new run is on record.
  std::function<QCoro::Task<void>()> onRecorded;
  // The project's source files per folder ("" the root), for the folders a finished run did
  // not reach; none: nothing is listed.
  std::function<std::map<QString, int>()> sourceFilesByFolder;
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

// Drives one run: opens it in the journal or takes up the stored one, asks for the digest, then
// asks about the run's nodes level by level, one request at a time, handing each answer to the
// engine and to the journal, until the queue runs out, a limit or a stop is reached, or too many
// hard failures come in a row. Every failure ends the run as failed; it never stays running.
class AnalysisRunLoop : public QObject {
  Q_OBJECT

 public:
  AnalysisRunLoop(RunNodeWriter& writer, AnalysisLimits limits, RunLoopHooks hooks);

  // StateError "An analysis run is already in progress." while a run is under way.
  QCoro::Task<RunOutcome> run(RunRequest request, std::shared_ptr<CancelToken> stop);
  bool running() const { return running_; }
  QCoro::Task<void> whenIdle();

  const ExpansionQueue& queue() const { return queue_; }

 signals:
  void eventOccurred(const corvane::RunEvent& event);
  void becameIdle();

 private:
  QCoro::Task<RunOutcome> runOnce(RunRequest request, std::shared_ptr<CancelToken> stop);
  QCoro::Task<void> open(RunRequest request);
  QCoro::Task<RunOutcome> walk(std::shared_ptr<CancelToken> stop);
  // None when the digest is known or was just stored; else how the run ends.
  QCoro::Task<std::optional<RunOutcome>> digestStep(std::shared_ptr<CancelToken> stop);
  std::optional<ReuseMatch> askReuse(const ExpansionTarget& target);
  bool askStillOnMap(const QString& key);
  std::optional<AnalysisStopReason> limitReached() const;
  QSet<QString> knownKeysFor(const QString& key) const;
  RunOutcome end(AnalysisRunState state, std::optional<ExpansionFailure> failure = std::nullopt, FailureDetail error = {},
                 std::optional<AnalysisStopReason> stopReason = std::nullopt);
  QList<UnexploredFolder> unexploredOf() const;
  void emitEvent(RunEvent event);

  RunNodeWriter& writer_;
  AnalysisLimits limits_;
  RunLoopHooks hooks_;
  bool running_ = false;

  ExpansionQueue queue_;
  QString digest_;
  qint64 bytesRead_ = 0;
  bool onRecord_ = false;
  bool resumed_ = false;
  std::chrono::steady_clock::time_point startedAt_;
};

} // namespace corvane
