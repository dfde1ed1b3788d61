#pragma once

#include "analysis/engine/run/analysis_run_loop.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>

namespace corvane::test {

// A fake model for the run loop and the engine: its answers, per key and attempt, and what it
// was asked.
inline ExpansionOutcome childrenAnswer(const QString& parent, int count) {
  ExpansionOutcome outcome{ExpansionOutcome::Kind::children};
  for (int i = 1; i <= count; ++i)
    outcome.children.push_back({.key = parent + "." + QString::number(i), .kind = "module", .title = "T" + QString::number(i),
                                .evidence = {QString("src/%1/%2.cpp").arg(parent).arg(i)}});
  outcome.stats.bytes = 100;
  return outcome;
}
inline ExpansionOutcome leafAnswer() {
  ExpansionOutcome outcome{ExpansionOutcome::Kind::leaf};
  outcome.leafReason = "nothing below";
  return outcome;
}
inline ExpansionOutcome failedAnswer(ExpansionFailure failure) {
  ExpansionOutcome outcome{ExpansionOutcome::Kind::failed};
  outcome.failure = failure;
  return outcome;
}
inline ExpansionOutcome stoppedAnswer() { return ExpansionOutcome{ExpansionOutcome::Kind::stopped}; }

// What the fake model answers, per key and attempt (the last answer repeats; a leaf for a key
// without answers), and what it was asked.
struct Script {
  QHash<QString, QList<ExpansionOutcome>> answers;
  QSet<QString> heldKeys;      // these wait for the stop, then are stopped
  QSet<QString> stopOnAsking;  // the user stops while these are asked
  bool stopDuringDigest = false;
  QStringList asked;
  int digests = 0;
  QList<QSet<QString>> knownKeys;
  // Runs while a key is asked, before the answer: what the user does meanwhile.
  std::function<void(const QString& key)> meanwhile;
  std::shared_ptr<CancelToken> stop = CancelToken::create();
};

inline QCoro::Task<ExpansionOutcome> answer(std::shared_ptr<Script> script, ExpansionTarget target, std::shared_ptr<CancelToken> stop,
                                     QSet<QString> known) {
  script->asked << target.key;
  script->knownKeys << known;
  if (script->meanwhile) script->meanwhile(target.key);
  if (script->stopOnAsking.contains(target.key)) {
    stop->cancel("analysis stopped");
    co_return stoppedAnswer();
  }
  if (script->heldKeys.contains(target.key)) {
    if (!stop->isCancelled()) co_await qCoro(stop.get(), &CancelToken::cancelled);
    co_return stoppedAnswer();
  }
  const QList<ExpansionOutcome> answers = script->answers.value(target.key);
  if (answers.isEmpty()) co_return leafAnswer();
  const int attempt = int(script->asked.count(target.key)) - 1;
  co_return answers.at(std::min<qsizetype>(attempt, answers.size() - 1));
}

inline QCoro::Task<DigestOutcome> digestOf(std::shared_ptr<Script> script, std::shared_ptr<CancelToken> stop) {
  ++script->digests;
  if (script->stopDuringDigest) {
    stop->cancel("analysis stopped");
    co_return DigestOutcome{DigestOutcome::Kind::cancelled};
  }
  co_return DigestOutcome{.kind = DigestOutcome::Kind::digest, .text = "A small project.", .stats = {.bytes = 7}};
}

inline QCoro::Task<void> noWrite() { co_return; }


} // namespace corvane::test
