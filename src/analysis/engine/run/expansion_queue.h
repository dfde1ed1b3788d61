#pragma once

#include "analysis/engine/project/expansion_records.h"
#include "analysis/engine/setup/analysis_budget.h"
#include "analysis/runs/journal/run_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// A snapshot of the queue for the progress and the end of a run.
struct RunCounts {
  int level = 0;        // the current level, at least 0
  int levelDone = 0;    // nodes of that level neither pending nor failed
  int levelNodes = 0;
  int nodes = 0;
  int expanded = 0;
  int incomplete = 0;
  int pending = 0;      // pending or failed, above the depth limit
  qint64 requests = 0;  // every node's attempts
  int truncated = 0;    // nodes whose children were cut
  int reused = 0;
  bool operator==(const RunCounts&) const = default;
};

// An earlier expansion of a node taken over unchanged: a leaf when it has a leaf reason.
struct ReuseMatch {
  EvidenceStamps stamps;
  std::vector<ProposedChild> children;
  std::optional<QString> leafReason;
};

// The nodes of one run, handed out level by level: every node of a level is asked before any of
// the next, pending nodes before the ones waiting for a retry. At most one node is out at a time.
class ExpansionQueue {
 public:
  using StopCheck = std::function<std::optional<AnalysisStopReason>()>;

  explicit ExpansionQueue(AnalysisLimits limits);
  // The queue of a run taken up, from its nodes in stored order. ArgumentError for a second root
  // or a node listed before its parent.
  static ExpansionQueue fromRunNodes(const QList<AnalysisRunNode>& nodes, AnalysisLimits limits);

  // The root at level 0; StateError when the queue has one.
  AnalysisRunNode setRoot(const QString& key, const QString& kind, const QString& title);

  // The next node to ask about, or none when no level has work or the stop check refused (the
  // node then stays queued). StateError while a node is out.
  std::optional<ExpansionTarget> next(const StopCheck& stopCheck, bool ignoreStop = false);
  // The node out goes back to the front of its level, unasked.
  void putBack();

  // Each of these finishes the node out (StateError for another key) and returns its new state.
  // The children whose keys are new, at most maxChildrenPerNode; the rest are cut.
  QList<AnalysisRunNode> acceptChildren(const QString& key, const std::vector<ProposedChild>& children);
  QList<AnalysisRunNode> recordReuse(const QString& key, const ReuseMatch& reuse);
  void recordLeaf(const QString& key, const QString& reason);
  // Whether the node will be asked again in this run.
  bool recordFailure(const QString& key, ExpansionFailure failure);
  // Its branch left the map before its request.
  void markDeleted(const QString& key);

  RunCounts counts() const;
  std::optional<AnalysisStopReason> stopReason() const { return stopReason_; }
  const AnalysisRunNode* node(const QString& key) const;
  // In the order the queue got them.
  QList<AnalysisRunNode> nodes() const;
  const QStringList& keys() const { return order_; }
  QStringList childKeys(const QString& key) const { return children_.value(key); }
  QStringList keysWithStatus(AnalysisNodeStatus status) const;
  QStringList truncatedKeys() const;
  QStringList reusedKeys() const;
  const QString& rootKey() const { return rootKey_; }
  const std::optional<QString>& keyOut() const { return current_; }
  const AnalysisLimits& limits() const { return limits_; }

 private:
  AnalysisRunNode& finish(const QString& key);
  AnalysisRunNode& add(AnalysisRunNode node);
  AnalysisNodeStatus openStatusAt(int level) const;
  AnalysisRunNode childOf(const QString& parentKey, int level, const ProposedChild& child) const;
  bool advanceLevel();
  ExpansionTarget targetOf(const AnalysisRunNode& node) const;

  AnalysisLimits limits_;
  QHash<QString, AnalysisRunNode> nodes_;
  QStringList order_;
  QHash<QString, QStringList> children_;
  QString rootKey_;
  int level_ = -1;
  QStringList pending_;
  QStringList retries_;
  std::optional<QString> current_;
  bool currentWasRetry_ = false;
  std::optional<AnalysisStopReason> stopReason_;
  QSet<QString> reused_;
};

// Hard failures end a run when they come too often in a row; soft ones never do.
bool isHardFailure(ExpansionFailure failure);

} // namespace corvane
