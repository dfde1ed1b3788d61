#pragma once

#include "ai/providers/limits/context_limit.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace corvane {

class TrackedSettings;

// The context window learned for each model by the context fitting; saved under "ai_context_limits".
class ContextLimitStore : public QObject {
  Q_OBJECT
 public:
  using Limits = QHash<QString, ContextLimit>;

  explicit ContextLimitStore(TrackedSettings& settings, QObject* parent = nullptr) : QObject(parent), settings_(settings) {}

  // Replaces the working map with the stored one; an Ollama ceiling is dropped, since the
  // runtime's memory changes between runs and a stale ceiling would keep windows small.
  QCoro::Task<> load();
  // Completes once the first load has finished (at once when it already has).
  QCoro::Task<> firstLoad();
  void clear();

  std::optional<ContextLimit> entryFor(const QString& key) const;
  const Limits& working() const { return working_; }
  const Limits& published() const { return published_; }

  // The working map changed without saving (the re-probe's dropped ceiling).
  void setWorking(Limits limits) { working_ = std::move(limits); }
  // Publishes and saves `limits`, which becomes the working map too.
  void commit(Limits limits);
  // True the first time for `key` in this run: a learned ceiling is set aside at most once.
  bool markReprobed(const QString& key);

 signals:
  void changed(const ContextLimitStore::Limits& limits);
  void firstLoadFinished();

 private:
  TrackedSettings& settings_;
  Limits working_;
  Limits published_;
  QSet<QString> reprobed_;
  bool loaded_ = false;
};

} // namespace corvane
