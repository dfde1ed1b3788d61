/*
 * Drives one analysis run as a chain of coroutines: run() guards against a second start, runOnce()
 * opens the run and walks it, and end() builds the outcome. The queue holds the state of the
 * nodes, and the walk takes one from it, settles it by reuse, removal or a request, then writes it
 * to the map through a hook and to the journal through the writer. The digest, the byte count and
 * the queue are shared by these steps and are reset or restored in open(), so that has to come
 * before the walk. Exceptions from the reuse, still-on-map and request hooks are absorbed where
 * they occur; others from opening or walking reach runOnce(), which ends the run as failed.
 */
#include "analysis/engine/run/analysis_run_loop.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <QCoroSignal>

#include <utility>

namespace corvane {

namespace {

FailureDetail detailOf(std::exception_ptr error) { return FailureDetail{std::nullopt, std::move(error)}; }

ErrorLogField errorField(const std::exception_ptr& error) { return ErrorLogField(QStringLiteral("err"), error); }

} // namespace

// The request's stats go into every outcome, failures and cancellation included, so the caller can
// charge the bytes whatever came of the request.
DigestOutcome readDigestOutcome(const AgentRunOutcome& run) {
  const auto failed = [&](ExpansionFailure failure, FailureDetail detail) {
    return DigestOutcome{DigestOutcome::Kind::failed, failure, std::move(detail), {}, run.stats};
  };
  if (run.stoppedEarly) return DigestOutcome{DigestOutcome::Kind::cancelled, std::nullopt, {}, {}, run.stats};
  if (run.failure) return failed(*run.failure, detailOf(run.error));
  if (!run.result) return failed(ExpansionFailure::error, detailOf(run.error));
  const AgentRunResult& agent = *run.result;
  if (agent.state == AgentRunState::failed) return failed(ExpansionFailure::error, detailOf(agent.error));
  // Tested before the answer is looked at, so text left by an agent that had no tools does not
  // pass for a digest. The first unavailable tool set, if there is one, becomes the reason.
  if (agent.state == AgentRunState::stopped && agent.reason == AgentEndReason::noTools) {
    std::optional<QString> reason;
    if (!agent.unavailableToolSets.isEmpty()) reason = agent.unavailableToolSets.first();
    return failed(ExpansionFailure::unavailable, {reason, nullptr});
  }
  const QString answer = agent.answer.trimmed();
  // A non-blank answer counts even when the agent was stopped; a stop means budget only when the
  // trimmed text is empty.
  if (!answer.isEmpty()) return DigestOutcome{DigestOutcome::Kind::digest, std::nullopt, {}, answer, run.stats};
  if (agent.state == AgentRunState::stopped) return failed(ExpansionFailure::budget, {});
  return failed(ExpansionFailure::undecided, {});
}

AnalysisRunLoop::AnalysisRunLoop(RunNodeWriter& writer, AnalysisLimits limits, RunLoopHooks hooks)
    : writer_(writer), limits_(limits), hooks_(std::move(hooks)), queue_(limits) {}

// Returns at once when no run is under way, since becameIdle would then not come until some later
// run had ended.
QCoro::Task<void> AnalysisRunLoop::whenIdle() {
  if (running_) co_await qCoro(this, &AnalysisRunLoop::becameIdle);
}

// The counts are filled in here from the queue, so callers leave them out, and have to change the
// queue before they emit.
void AnalysisRunLoop::emitEvent(RunEvent event) {
  event.counts = queue_.counts();
  emit eventOccurred(event);
}

QCoro::Task<RunOutcome> AnalysisRunLoop::run(RunRequest request, std::shared_ptr<CancelToken> stop) {
  // Refused at the call, before a coroutine is made that no one might wait for.
  if (running_) throw StateError(QStringLiteral("An analysis run is already in progress."));
  running_ = true;
  return runOnce(std::move(request), std::move(stop));
}

// Failures are caught here rather than passed on, so whoever awaits the run gets a failed outcome
// instead of an exception from opening or walking.
QCoro::Task<RunOutcome> AnalysisRunLoop::runOnce(RunRequest request, std::shared_ptr<CancelToken> stop) {
  RunOutcome outcome;
  std::exception_ptr failure;
  bool opened = false;
  try {
    QCoro::Task<void> opening = open(request);
    co_await opening;
    opened = true;
    QCoro::Task<RunOutcome> walking = walk(stop);
    outcome = co_await walking;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A run that could not be opened ends too, or it would stay running for ever.
    Log::error(opened ? QStringLiteral("[analysis] the run could not go on") : QStringLiteral("[analysis] the run could not be opened"),
               LogFields{errorField(failure)});
    outcome = end(AnalysisRunState::failed, ExpansionFailure::error, detailOf(failure));
  }
  // Cleared before the signal, so a slot that reacts to becameIdle can start the next run without
  // being refused.
  running_ = false;
  emit becameIdle();
  co_return outcome;
}

// Clears what the last run left, then either takes up a stored run that matches the request or
// replaces it with a new one holding just the root.
QCoro::Task<void> AnalysisRunLoop::open(RunRequest request) {
  queue_ = ExpansionQueue(limits_);
  digest_.clear();
  bytesRead_ = 0;
  // Stays false until the journal holds the run. end() checks it, so a run that fails before that
  // point writes no ending to the journal.
  onRecord_ = false;
  resumed_ = false;
  // The time budget starts afresh with each opening, while the bytes of a resumed run are restored
  // below: with 60 of 100 bytes read before, 40 are left, but the full time is available again.
  startedAt_ = hooks_.clock();

  const std::optional<AnalysisRunSnapshot> stored = writer_.readRun();
  if (stored && runMatches(stored->run, request)) {
    writer_.restartRun(int(limits_.maxLevel));
    onRecord_ = !writer_.disabled();
    // Read a second time because the first snapshot predates the restart; queue, digest and byte
    // count have to come from what the journal holds now.
    const std::optional<AnalysisRunSnapshot> restarted = writer_.readRun();
    if (restarted) {
      queue_ = ExpansionQueue::fromRunNodes(restarted->nodes, limits_);
      digest_ = restarted->run.digest;
      bytesRead_ = restarted->run.bytesRead;
    }
    resumed_ = true;
  } else {
    if (stored) writer_.deleteRun();
    const AnalysisRunNode root = queue_.setRoot(request.rootKey, request.rootKind, request.rootTitle);
    AnalysisRun run;
    run.id = request.runId;
    run.rootPath = request.rootPath;
    run.perspective = request.lens;
    run.modelId = request.modelId;
    run.maxLevel = int(limits_.maxLevel);
    // Wall-clock time for the journal. The run budget is measured with the steady clock in
    // startedAt_ instead, so a change of the system time does not shift it by default.
    run.startedAt = utcDateTimeOfMillis(nowMillis());
    run.mapId = request.mapId;
    run.sheetId = request.sheetId;
    run.language = request.language;
    run.limits = runLimitsOf(limits_);
    onRecord_ = writer_.insertRun(run, root);
    // Runs for a new run that was really inserted, not for a resumed one. If the hook throws, that
    // is logged and the run goes on.
    if (onRecord_ && hooks_.onRecorded) {
      std::exception_ptr failure;
      try {
        QCoro::Task<void> recording = hooks_.onRecorded();
        co_await recording;
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure)
        Log::error(QStringLiteral("[analysis] what a run writes once it is on record failed"), LogFields{errorField(failure)});
    }
  }
  LogFields fields{FlagLogField(QStringLiteral("resumed"), resumed_), CountLogField(QStringLiteral("maxLevel"), limits_.maxLevel)};
  if (limits_.readBudgetBytes) fields.push_back(CountLogField(QStringLiteral("maxBytes"), *limits_.readBudgetBytes));
  if (limits_.runBudget)
    fields.push_back(DurationLogField(QStringLiteral("maxTime"),
                                      std::chrono::duration_cast<std::chrono::milliseconds>(*limits_.runBudget)));
  fields.push_back(CountLogField(QStringLiteral("nodes"), queue_.keys().size()));
  Log::debug(QStringLiteral("[analysis] run started"), fields);
  emitEvent(RunEvent{.kind = RunEvent::Kind::runStarted, .resumed = resumed_});
}

// Reading is checked first, so it is the reason given when both limits are reached. Bytes are
// added after a request ends, so the last one may overshoot: with a limit of 100 and 90 read,
// another request still starts, and one of 30 leaves 120.
std::optional<AnalysisStopReason> AnalysisRunLoop::limitReached() const {
  if (limits_.readBudgetBytes && bytesRead_ >= *limits_.readBudgetBytes) return AnalysisStopReason::readLimit;
  if (limits_.runBudget && hooks_.clock() - startedAt_ >= *limits_.runBudget) return AnalysisStopReason::timeLimit;
  return std::nullopt;
}

// The node's own children are taken out so that asking about it again may propose them again. With
// root, a, b and a1 below a, asking about a passes root, a and b.
QSet<QString> AnalysisRunLoop::knownKeysFor(const QString& key) const {
  QSet<QString> known(queue_.keys().cbegin(), queue_.keys().cend());
  for (const QString& child : queue_.childKeys(key)) known.remove(child);
  return known;
}

// The hook has to be set, which walk() checks beforehand. An error counts as no match, so the node
// is asked about rather than taken over on doubt.
std::optional<ReuseMatch> AnalysisRunLoop::askReuse(const ExpansionTarget& target) {
  try {
    return hooks_.findReuse(target);
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] whether a node changed could not be said; it is asked about"),
              LogFields{errorField(std::current_exception())});
    return std::nullopt;
  }
}

// Without a hook, or when it throws, the node counts as present, because a false answer makes
// walk() drop its branch.
bool AnalysisRunLoop::askStillOnMap(const QString& key) {
  if (!hooks_.isStillOnMap) return true;
  try {
    return hooks_.isStillOnMap(key);
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] whether a node is still on the map could not be said; it is asked about"),
              LogFields{errorField(std::current_exception())});
    return true;
  }
}

// An empty result means carry on. A value means the run has already been ended through end(), so
// the caller has to return it and not end the run again.
QCoro::Task<std::optional<RunOutcome>> AnalysisRunLoop::digestStep(std::shared_ptr<CancelToken> stop) {
  // A digest restored from the journal or fetched earlier in this run is kept. That lets walk()
  // call this before each request of a reusing run and still ask for one digest.
  if (!digest_.isEmpty() || !hooks_.digest) co_return std::nullopt;
  emitEvent(RunEvent{.kind = RunEvent::Kind::digestStarted});
  const AnalysisRunNode& root = *queue_.node(queue_.rootKey());
  ExpansionTarget target{.key = root.key, .kind = root.kind, .level = 0, .title = root.title};
  QCoro::Task<DigestOutcome> asking = hooks_.digest(std::move(target), stop);
  const DigestOutcome outcome = co_await asking;
  // Added before the outcome is judged, so a failed or cancelled digest also shows in the bytes
  // that end() reports.
  bytesRead_ += outcome.stats.bytes;
  logRequestEnded(0, outcome.kind == DigestOutcome::Kind::digest, outcome.failure, outcome.stats);
  // In a run that reuses, walk() has already taken a node when the digest is asked for; it goes
  // back so that ending here does not lose it.
  if (outcome.kind != DigestOutcome::Kind::digest) queue_.putBack();
  if (outcome.kind == DigestOutcome::Kind::cancelled) {
    RunOutcome cancelled = end(AnalysisRunState::cancelled);
    co_return cancelled;
  }
  if (outcome.kind == DigestOutcome::Kind::failed) {
    RunOutcome failed = end(AnalysisRunState::failed, outcome.failure, outcome.detail);
    co_return failed;
  }
  digest_ = outcome.text;
  // Text and bytes are stored together, since open() reads both back when the run is resumed.
  writer_.recordDigest(digest_, outcome.stats.bytes);
  emitEvent(RunEvent{.kind = RunEvent::Kind::digestDone});
  co_return std::nullopt;
}

// Without reuse the digest comes first. With reuse it waits until a node really needs a request,
// so a run whose nodes are all taken over asks for none.
QCoro::Task<RunOutcome> AnalysisRunLoop::walk(std::shared_ptr<CancelToken> stop) {
  if (stop->isCancelled() || writer_.disabled()) co_return end(AnalysisRunState::cancelled);
  const bool reuses = bool(hooks_.findReuse);
  if (!reuses) {
    QCoro::Task<std::optional<RunOutcome>> digesting = digestStep(stop);
    const std::optional<RunOutcome> ended = co_await digesting;
    if (ended) co_return *ended;
  }
  const ExpansionQueue::StopCheck stopCheck = [this] { return limitReached(); };
  int hardInARow = 0;
  while (true) {
    // A disabled writer means the map is gone: nothing more of this run can be kept.
    if (stop->isCancelled() || writer_.disabled()) co_return end(AnalysisRunState::cancelled);
    std::optional<ExpansionTarget> target = queue_.next(stopCheck);
    std::optional<AnalysisStopReason> remembered;
    if (!target) {
      // No target has two meanings: without a stop reason the queue is exhausted and the run is
      // finished, with one a limit held the next node back.
      const std::optional<AnalysisStopReason> reason = queue_.stopReason();
      if (!reason) co_return end(AnalysisRunState::finished);
      if (!reuses) co_return end(AnalysisRunState::stopped, std::nullopt, {}, reason);
      // Unchanged nodes cost nothing: they are still taken after a budget ran out.
      remembered = reason;
      target = queue_.next(stopCheck, true);
      if (!target) co_return end(AnalysisRunState::stopped, std::nullopt, {}, reason);
    }

    if (reuses) {
      if (const std::optional<ReuseMatch> match = askReuse(*target)) {
        NodeOutcome reused{.kind = NodeOutcome::Kind::reused, .target = *target};
        reused.children = queue_.recordReuse(target->key, *match);
        reused.proposals = match->children;
        reused.reuse = match;
        reused.node = *queue_.node(target->key);
        reused.counts = queue_.counts();
        // The map is written before the journal. If this write throws, the run ends as failed and
        // the journal has no entry saying the node was done.
        QCoro::Task<void> writing = hooks_.writeOutcome(reused);
        co_await writing;
        writer_.recordExpansion({reused.node, reused.children, 0, false});
        emitEvent(RunEvent{.kind = RunEvent::Kind::nodeDone, .node = reused});
        continue;
      }
      // This node was taken past a spent budget and turned out to need a request, so it goes back
      // and the run stops with the limit's reason. Had it matched, the loop would have gone on to
      // the next node.
      if (remembered) {
        queue_.putBack();
        co_return end(AnalysisRunState::stopped, std::nullopt, {}, remembered);
      }
    }

    // Checked after reuse and just before the request. The removal is journalled with no bytes,
    // and the count of hard failures stays as it is.
    if (!askStillOnMap(target->key)) {
      queue_.markDeleted(target->key);
      writer_.recordExpansion({*queue_.node(target->key), {}, 0, false});
      Log::debug(QStringLiteral("[analysis] a node left the map before its request; its branch is dropped"),
                 LogFields{CountLogField(QStringLiteral("level"), target->level)});
      continue;
    }

    if (reuses) {
      QCoro::Task<std::optional<RunOutcome>> digesting = digestStep(stop);
      const std::optional<RunOutcome> ended = co_await digesting;
      if (ended) co_return *ended;
    }

    const int attempt = queue_.node(target->key)->attempts + 1;
    emitEvent(RunEvent{.kind = RunEvent::Kind::nodeStarted, .target = *target, .attempt = attempt});
    QSet<QString> known = knownKeysFor(target->key);
    ExpansionOutcome answer;
    std::exception_ptr requestError;
    try {
      QCoro::Task<ExpansionOutcome> asking = hooks_.request(*target, stop, digest_, std::move(known));
      answer = co_await asking;
    } catch (...) {
      requestError = std::current_exception();
    }
    // A thrown request becomes an ordinary failed answer, so it passes through the same retry and
    // hard-failure counting instead of ending the run at once.
    if (requestError) {
      answer = ExpansionOutcome{ExpansionOutcome::Kind::failed};
      answer.failure = ExpansionFailure::error;
      answer.detail = detailOf(requestError);
    }
    bytesRead_ += answer.stats.bytes;

    NodeOutcome outcome{.target = *target, .stats = answer.stats};
    switch (answer.kind) {
      // An interrupted request is not held against the node: it goes back to the queue, and
      // nothing is written to the map or recorded as a failure.
      case ExpansionOutcome::Kind::stopped:
        queue_.putBack();
        co_return end(AnalysisRunState::cancelled);
      case ExpansionOutcome::Kind::children:
        outcome.kind = NodeOutcome::Kind::expanded;
        // The proposals are what the answer offered, the children what the queue accepted of them.
        // The cut is read afterwards because accepting is what settles it.
        outcome.proposals = answer.children;
        outcome.children = queue_.acceptChildren(target->key, answer.children);
        outcome.cut = queue_.node(target->key)->droppedChildren;
        break;
      case ExpansionOutcome::Kind::leaf:
        outcome.kind = NodeOutcome::Kind::leaf;
        queue_.recordLeaf(target->key, answer.leafReason);
        break;
      case ExpansionOutcome::Kind::failed:
        outcome.kind = NodeOutcome::Kind::failed;
        // A failed answer without a reason counts as an error, so the failure is set whenever the
        // kind is failed; the hard-failure check below dereferences it on that basis.
        outcome.failure = answer.failure.value_or(ExpansionFailure::error);
        outcome.detail = answer.detail;
        outcome.willRetry = queue_.recordFailure(target->key, *outcome.failure);
        break;
    }
    // Copied after the switch, so the map, the journal and the event see the node as the answer
    // left it.
    outcome.node = *queue_.node(target->key);
    outcome.counts = queue_.counts();
    QCoro::Task<void> writing = hooks_.writeOutcome(outcome);
    co_await writing;
    writer_.recordExpansion({outcome.node, outcome.children, answer.stats.bytes, true});
    emitEvent(RunEvent{.kind = RunEvent::Kind::nodeDone, .node = outcome});

    // Any answer other than a hard failure resets the row, a soft failure too. With a limit of 3,
    // hard, hard, leaf, hard counts 1, 2, 0, 1 and the run goes on; three hard ones together end
    // it with the last failure.
    if (outcome.kind != NodeOutcome::Kind::failed || !isHardFailure(*outcome.failure)) {
      hardInARow = 0;
      continue;
    }
    if (++hardInARow >= limits_.maxHardFailuresInARow)
      co_return end(AnalysisRunState::failed, outcome.failure, outcome.detail);
  }
}

// Compares the evidence of all nodes in the queue with the project's folders. An error gives an
// empty list, so this extra cannot spoil a finished run.
QList<UnexploredFolder> AnalysisRunLoop::unexploredOf() const {
  if (!hooks_.sourceFilesByFolder) return {};
  try {
    QStringList evidence;
    for (const QString& key : queue_.keys())
      if (const AnalysisRunNode* node = queue_.node(key)) evidence += node->evidence;
    return unexploredFolders(evidence, hooks_.sourceFilesByFolder());
  } catch (...) {
    Log::warn(QStringLiteral("[analysis] the folders the map did not reach could not be worked out"),
              LogFields{errorField(std::current_exception())});
    return {};
  }
}

// The common way out for every ending: it gathers the outcome from the queue, stores the end, logs
// it and announces it. It leaves running_ alone, which runOnce() clears afterwards.
RunOutcome AnalysisRunLoop::end(AnalysisRunState state, std::optional<ExpansionFailure> failure, FailureDetail error,
                                std::optional<AnalysisStopReason> stopReason) {
  RunOutcome outcome;
  outcome.state = state;
  outcome.truncatedKeys = queue_.truncatedKeys();
  outcome.incompleteKeys = queue_.keysWithStatus(AnalysisNodeStatus::incomplete);
  outcome.expandedKeys = queue_.keysWithStatus(AnalysisNodeStatus::expanded);
  // Finished alone is not complete: a run that emptied its queue but has one truncated or
  // incomplete key reports false.
  outcome.complete = state == AnalysisRunState::finished && outcome.incompleteKeys.isEmpty() && outcome.truncatedKeys.isEmpty();
  const RunCounts counts = queue_.counts();
  outcome.level = counts.level;
  outcome.bytesRead = bytesRead_;
  outcome.digest = digest_;
  outcome.failure = failure;
  outcome.error = std::move(error);
  outcome.stopReason = stopReason;
  outcome.reusedKeys = queue_.reusedKeys();
  outcome.allKeys = queue_.keys();
  if (state == AnalysisRunState::finished) outcome.unexplored = unexploredOf();
  if (onRecord_) {
    // Stored in a try of its own, so a failure here does not keep the end of the run below from
    // being stored.
    if (stopReason) {
      try {
        writer_.setStopReason(*stopReason);
      } catch (...) {
        Log::error(QStringLiteral("[analysis] why the run stopped was not stored"), LogFields{errorField(std::current_exception())});
      }
    }
    try {
      writer_.endRun(state, outcome.complete, failure);
    } catch (...) {
      Log::error(QStringLiteral("[analysis] the end of the run was not stored"), LogFields{errorField(std::current_exception())});
    }
  }
  LogFields fields{EnumLogField(QStringLiteral("state"), state), FlagLogField(QStringLiteral("complete"), outcome.complete)};
  if (failure) fields.push_back(EnumLogField(QStringLiteral("failure"), *failure));
  if (stopReason) fields.push_back(EnumLogField(QStringLiteral("stoppedBy"), *stopReason));
  fields.push_back(CountLogField(QStringLiteral("truncated"), counts.truncated));
  fields.push_back(CountLogField(QStringLiteral("skipped"), counts.reused));
  fields.push_back(CountLogField(QStringLiteral("unexplored"), outcome.unexplored.size()));
  fields.push_back(CountLogField(QStringLiteral("requests"), counts.requests));
  fields.push_back(CountLogField(QStringLiteral("level"), counts.level));
  fields.push_back(CountLogField(QStringLiteral("nodes"), counts.nodes));
  fields.push_back(CountLogField(QStringLiteral("expanded"), counts.expanded));
  fields.push_back(CountLogField(QStringLiteral("incomplete"), counts.incomplete));
  fields.push_back(CountLogField(QStringLiteral("pending"), counts.pending));
  fields.push_back(CountLogField(QStringLiteral("bytes"), bytesRead_));
  Log::debug(QStringLiteral("[analysis] run ended"), fields);
  // Sent after the journal writes, but while running_ is still set: a slot that calls run()
  // directly from here is refused, and has to wait for becameIdle.
  emitEvent(RunEvent{.kind = RunEvent::Kind::runEnded, .outcome = outcome});
  return outcome;
}

} // namespace corvane
