#pragma once

#include "analysis/engine/run/run_outcome.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace corvane {

enum class AnalysisPanelPhase { waiting, started, digest, surveyed, expanding, ended };

// What the run panel shows of one engine's session and of the search indexing after it.
struct AnalysisProgress {
  QString projectName;
  QString modelId;
  AnalysisPanelPhase phase = AnalysisPanelPhase::waiting;
  RunCounts counts;
  QString currentTitle;
  int attempt = 1;
  bool resumed = false;
  bool stopping = false;
  std::optional<RunOutcome> outcome;
  std::optional<QString> failureMessage;
  std::optional<QDateTime> startedAt;
  std::optional<QDateTime> endedAt;
  bool indexing = false;
  int indexed = 0;
  int indexTotal = 0;
  bool indexFailed = false;
  // Skipped by the user or failed: the panel says "Not indexed for search".
  bool indexUnfinished = false;
};

// Turns a session's run events into the progress value and publishes each new value to its
// listeners (called directly: a run's many events cost the panel little more than copying the
// value). Stops the run once, however often it is asked; once disposed, or once the run ended,
// run events change nothing.
class AnalysisProgressNotifier : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void()> stopRun;
    std::function<void()> cancelIndexing;
    // The sentence a failed run's panel shows, or none.
    std::function<std::optional<QString>(const RunOutcome&)> failureMessage;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
  };

  AnalysisProgressNotifier(QString projectName, QString modelId, Hooks hooks);

  using Listener = std::function<void(const AnalysisProgress&)>;
  // `listener` gets every new value until it is removed; it may add or remove listeners.
  int addListener(Listener listener);
  void removeListener(int id);

  const AnalysisProgress& progress() const { return progress_; }
  bool disposed() const { return disposed_; }

  void handle(const RunEvent& event);
  // Follows `source`'s run events (a signal of `const RunEvent&`) instead of the one before.
  template <typename Source, typename Signal>
  void follow(Source* source, Signal signal) {
    disconnect(subscription_);
    subscription_ = connect(source, signal, this, &AnalysisProgressNotifier::handle);
  }

  void stop();
  // The panel's Skip, and its going away: the rest of the map is left unindexed.
  void skipIndexing();
  void indexingProgress(int done, int total);
  void indexingEnded(bool failed, bool finished);
  void dispose();

 private:
  void publish();

  AnalysisProgress progress_;
  Hooks hooks_;
  QMetaObject::Connection subscription_;
  // A deque keeps a listener in place while one it calls adds another.
  struct Entry {
    int id = 0;
    Listener listener;
    bool removed = false;
  };
  std::deque<Entry> listeners_;
  int nextListener_ = 0;
  int publishing_ = 0;
  bool disposed_ = false;
};

} // namespace corvane
