/*
 * Keeps the nodes of a run and decides which one is asked next. A caller takes a node with next()
 * and must hand it back through one of the recording methods or putBack() before taking another.
 * Recording an answer changes the node's status and may add children one level deeper, which are
 * found when the queue moves on to that level. The hash holds the node states, while a separate
 * key list keeps the order in which they arrived.
 */
#include "analysis/engine/run/expansion_queue.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <utility>

namespace corvane {

namespace {

// Upper bound on the evidence paths sent along with one target.
constexpr qsizetype kMaxEvidenceHints = 12;

// Open means the node still lacks an answer and may be asked. A node beyond the depth limit or
// marked incomplete is not open.
bool isOpen(AnalysisNodeStatus status) {
  return status == AnalysisNodeStatus::pending || status == AnalysisNodeStatus::failed;
}

} // namespace

// Only builds the record; the caller adds it to the queue. A child at the depth limit starts as
// beyond depth and is not handed out.
AnalysisRunNode ExpansionQueue::childOf(const QString& parentKey, int level, const ProposedChild& child) const {
  AnalysisRunNode node;
  node.key = child.key;
  node.parentKey = parentKey;
  node.kind = child.kind;
  node.title = child.title;
  node.detail = child.detail;
  node.evidence = child.evidence;
  node.level = level;
  node.status = openStatusAt(level);
  return node;
}

ExpansionQueue::ExpansionQueue(AnalysisLimits limits) : limits_(std::move(limits)) {}

ExpansionQueue ExpansionQueue::fromRunNodes(const QList<AnalysisRunNode>& nodes, AnalysisLimits limits) {
  ExpansionQueue queue(std::move(limits));
  for (const AnalysisRunNode& node : nodes) {
    if (!node.parentKey) {
      if (!queue.rootKey_.isEmpty())
        throw ArgumentError(QStringLiteral("Two roots: %1, %2.").arg(queue.rootKey_, node.key));
      queue.rootKey_ = node.key;
    } else if (!queue.nodes_.contains(*node.parentKey)) {
      // Requiring the parent first lets the child lists be built in one pass, in stored order.
      throw ArgumentError(QStringLiteral("The node %1 comes before its parent %2.").arg(node.key, *node.parentKey));
    }
    const AnalysisRunNode& added = queue.add(node);
    const bool settled = added.status == AnalysisNodeStatus::expanded || added.status == AnalysisNodeStatus::leaf;
    // The set of reused nodes is rebuilt from what recordReuse() leaves behind: stamps but no
    // attempt. An answer that came from a request has at least one attempt, so it is not counted
    // as reused.
    if (settled && added.attempts == 0 && !added.evidenceStamps.isEmpty()) queue.reused_.insert(added.key);
  }
  return queue;
}

// Levels count from 0 at the root. With maxLevel 3, nodes on levels 0 to 2 are asked and those on
// level 3 are beyond depth.
AnalysisNodeStatus ExpansionQueue::openStatusAt(int level) const {
  return level < limits_.maxLevel ? AnalysisNodeStatus::pending : AnalysisNodeStatus::beyondDepth;
}

// The key is copied first because the node is moved into the hash. The returned reference holds
// only until the next insertion, which may move the entries.
AnalysisRunNode& ExpansionQueue::add(AnalysisRunNode node) {
  const QString key = node.key;
  if (node.parentKey) children_[*node.parentKey].append(key);
  order_.append(key);
  return nodes_.insert(key, std::move(node)).value();
}

AnalysisRunNode ExpansionQueue::setRoot(const QString& key, const QString& kind, const QString& title) {
  if (!rootKey_.isEmpty()) throw StateError(QStringLiteral("The queue already has its root."));
  rootKey_ = key;
  AnalysisRunNode root;
  root.key = key;
  root.kind = kind;
  root.title = title;
  root.status = openStatusAt(0);
  return add(std::move(root));
}

// Looks for the next level with work and fills both lists from it. It runs only when both are
// empty, so no queued key is overwritten.
bool ExpansionQueue::advanceLevel() {
  if (rootKey_.isEmpty()) return false;
  // Starting after the current level is enough, since a failure there goes straight to the retry
  // list and new children lie one level deeper. In a resumed run level_ is -1, so settled levels
  // are passed over: with levels 0 and 1 done, the search stops at level 2.
  for (int level = level_ + 1; level < limits_.maxLevel; ++level) {
    // Depth first from the root, children in the order they came, never below `level`.
    QStringList stack{rootKey_};
    QStringList pending;
    QStringList retries;
    while (!stack.isEmpty()) {
      const QString key = stack.takeLast();
      const AnalysisRunNode& node = nodes_[key];
      if (node.level == level) {
        if (node.status == AnalysisNodeStatus::pending) pending.append(key);
        // Failed nodes turn up here when a stored run is taken up; within a run recordFailure()
        // queues them itself.
        if (node.status == AnalysisNodeStatus::failed) retries.append(key);
        continue;
      }
      const QStringList& below = children_.value(key);
      // Pushed in reverse because the stack gives back its last entry first: children a, b go on
      // as b, a, and a is visited first.
      for (qsizetype i = below.size() - 1; i >= 0; --i) stack.append(below[i]);
    }
    if (pending.isEmpty() && retries.isEmpty()) continue;
    level_ = level;
    pending_ = std::move(pending);
    retries_ = std::move(retries);
    return true;
  }
  return false;
}

std::optional<ExpansionTarget> ExpansionQueue::next(const StopCheck& stopCheck, bool ignoreStop) {
  if (current_) throw StateError(QStringLiteral("The node %1 is still being expanded.").arg(*current_));
  stopReason_.reset();
  // The level is advanced before the stop check, so a stop reason is set only when there was still
  // work to refuse. No target and no reason means that the run has nothing left to ask.
  while (pending_.isEmpty() && retries_.isEmpty())
    if (!advanceLevel()) return std::nullopt;
  if (!ignoreStop && stopCheck) {
    if (const std::optional<AnalysisStopReason> reason = stopCheck()) {
      stopReason_ = reason;
      return std::nullopt;
    }
  }
  // A retry is taken only when no pending node is left on the level, so a failed node waits until
  // its level has been asked once.
  currentWasRetry_ = pending_.isEmpty();
  current_ = currentWasRetry_ ? retries_.takeFirst() : pending_.takeFirst();
  return targetOf(nodes_[*current_]);
}

void ExpansionQueue::putBack() {
  // Without a node out this does nothing. The node returns to the list it came from and its
  // attempts stay as they were, so the next call hands out the same node.
  if (!current_) return;
  (currentWasRetry_ ? retries_ : pending_).prepend(*current_);
  current_.reset();
}

ExpansionTarget ExpansionQueue::targetOf(const AnalysisRunNode& node) const {
  ExpansionTarget target{.key = node.key, .kind = node.kind, .level = node.level, .title = node.title};
  std::vector<AncestorEntry> ancestors;
  // Walks from the parent up to the root, so the entries are reversed below and the target lists
  // its ancestors root first.
  for (std::optional<QString> up = node.parentKey; up; up = nodes_[*up].parentKey) {
    const AnalysisRunNode& above = nodes_[*up];
    ancestors.push_back({above.key, above.kind, above.title});
    if (ancestors.size() > size_t(nodes_.size())) break;  // a stored loop must not hang the run
  }
  target.ancestors.assign(ancestors.rbegin(), ancestors.rend());
  QStringList hints;
  const auto addHints = [&](const QStringList& paths) {
    for (const QString& path : paths)
      if (hints.size() < kMaxEvidenceHints && !hints.contains(path)) hints.append(path);
  };
  // The node's own evidence goes first and the parent's fills what is left. With 9 own paths and 5
  // others from the parent, the first 3 of the parent's make up the 12.
  addHints(node.evidence);
  if (node.parentKey) {
    addHints(nodes_[*node.parentKey].evidence);
    for (const QString& sibling : children_.value(*node.parentKey))
      if (sibling != node.key) target.siblingKeys.append(sibling);
  }
  target.evidenceHints = hints;
  return target;
}

// Common first step of the recording methods. The check comes before any change, so a wrong key
// throws and leaves the node out as it was.
AnalysisRunNode& ExpansionQueue::finish(const QString& key) {
  if (!current_ || *current_ != key)
    throw StateError(QStringLiteral("The node %1 is not the one being expanded (%2).").arg(key, current_.value_or(QString())));
  current_.reset();
  return nodes_[key];
}

QList<AnalysisRunNode> ExpansionQueue::acceptChildren(const QString& key, const std::vector<ProposedChild>& children) {
  AnalysisRunNode& parent = finish(key);
  const int childLevel = parent.level + 1;
  QList<AnalysisRunNode> accepted;
  int dropped = 0;
  int cut = 0;
  QSet<QString> seen;
  for (const ProposedChild& child : children) {
    // Repeated keys are tested before the cap and do not use up a place. With a cap of 3, a
    // already queued and the answer a, b, b, c, d, e, the children b, c and d are kept, a and the
    // second b are dropped, and e is cut.
    if (nodes_.contains(child.key) || seen.contains(child.key)) {
      ++dropped;
      continue;
    }
    if (accepted.size() >= limits_.maxChildrenPerNode) {
      ++cut;
      continue;
    }
    seen.insert(child.key);
    accepted.append(childOf(key, childLevel, child));
  }
  if (dropped > 0)
    Log::warn(QStringLiteral("[analysis] children with a key already on the map were dropped"),
              LogFields{CountLogField(QStringLiteral("dropped"), dropped)});
  if (cut > 0)
    Log::warn(QStringLiteral("[analysis] children beyond the cap on one node were cut"),
              LogFields{CountLogField(QStringLiteral("kept"), accepted.size()), CountLogField(QStringLiteral("cut"), cut)});
  // The parent is fully updated before its children are added, because an insertion into the hash
  // can invalidate this reference.
  AnalysisRunNode& expanded = nodes_[key];
  expanded.status = AnalysisNodeStatus::expanded;
  expanded.attempts += 1;
  expanded.failure.reset();
  // Only children over the cap are stored here, not repeated keys. A value above 0 marks the node
  // as truncated and keeps a later run from reusing its answer.
  expanded.droppedChildren = cut;
  for (const AnalysisRunNode& node : accepted) add(node);
  return accepted;
}

// Takes over an earlier answer without counting an attempt, as no request was made. The cap on
// children is not applied here.
QList<AnalysisRunNode> ExpansionQueue::recordReuse(const QString& key, const ReuseMatch& reuse) {
  AnalysisRunNode& node = finish(key);
  const int childLevel = node.level + 1;
  node.status = reuse.leafReason ? AnalysisNodeStatus::leaf : AnalysisNodeStatus::expanded;
  node.leafReason = reuse.leafReason.value_or(QString());
  node.failure.reset();
  node.droppedChildren = 0;
  node.evidenceStamps = reuse.stamps;
  reused_.insert(key);
  QList<AnalysisRunNode> added;
  for (const ProposedChild& child : reuse.children) {
    // Each child is added at once, so this test catches a key repeated within the answer as well
    // as one queued before.
    if (nodes_.contains(child.key)) continue;
    added.append(add(childOf(key, childLevel, child)));
  }
  return added;
}

void ExpansionQueue::recordLeaf(const QString& key, const QString& reason) {
  AnalysisRunNode& node = finish(key);
  node.status = AnalysisNodeStatus::leaf;
  node.leafReason = reason;
  node.attempts += 1;
  node.failure.reset();
}

bool ExpansionQueue::recordFailure(const QString& key, ExpansionFailure failure) {
  AnalysisRunNode& node = finish(key);
  node.attempts += 1;
  node.failure = failure;
  // With maxAttempts 2, the first failure gives 1 attempt and a place at the end of the retry
  // list; the second gives 2 and leaves the node incomplete. Attempts loaded from a stored run
  // count too.
  if (node.attempts < limits_.maxAttempts) {
    node.status = AnalysisNodeStatus::failed;
    retries_.append(key);
    return true;
  }
  node.status = AnalysisNodeStatus::incomplete;
  return false;
}

// Closes the node as a leaf so that it is not asked again. The attempts do not rise, which keeps
// the request count right.
void ExpansionQueue::markDeleted(const QString& key) {
  AnalysisRunNode& node = finish(key);
  node.status = AnalysisNodeStatus::leaf;
  node.leafReason = QStringLiteral("deleted on the map");
  node.failure.reset();
}

RunCounts ExpansionQueue::counts() const {
  RunCounts counts;
  // Before the first node is handed out level_ is -1, which is reported as level 0.
  counts.level = std::max(level_, 0);
  counts.reused = int(reused_.size());
  for (const AnalysisRunNode& node : nodes_) {
    ++counts.nodes;
    if (node.level == counts.level) {
      ++counts.levelNodes;
      if (!isOpen(node.status)) ++counts.levelDone;
    }
    if (node.status == AnalysisNodeStatus::expanded) ++counts.expanded;
    if (node.status == AnalysisNodeStatus::incomplete) ++counts.incomplete;
    // A failed node counts as pending because it will be asked again, whereas an incomplete one
    // has used up its attempts and does not.
    if (isOpen(node.status) && node.level < limits_.maxLevel) ++counts.pending;
    counts.requests += node.attempts;
    if (node.droppedChildren > 0) ++counts.truncated;
  }
  return counts;
}

// Null for an unknown key. The pointer leads into the hash, so it should not be kept across a call
// that adds nodes.
const AnalysisRunNode* ExpansionQueue::node(const QString& key) const {
  const auto it = nodes_.constFind(key);
  return it == nodes_.cend() ? nullptr : &it.value();
}

QList<AnalysisRunNode> ExpansionQueue::nodes() const {
  QList<AnalysisRunNode> all;
  all.reserve(order_.size());
  // Goes through the key list because a QHash has no order of its own. Parents come before their
  // children, as fromRunNodes() requires when the run is taken up again.
  for (const QString& key : order_) all.append(nodes_[key]);
  return all;
}

QStringList ExpansionQueue::keysWithStatus(AnalysisNodeStatus status) const {
  QStringList keys;
  for (const QString& key : order_)
    if (nodes_[key].status == status) keys.append(key);
  return keys;
}

QStringList ExpansionQueue::truncatedKeys() const {
  QStringList keys;
  for (const QString& key : order_)
    if (nodes_[key].droppedChildren > 0) keys.append(key);
  return keys;
}

QStringList ExpansionQueue::reusedKeys() const {
  QStringList keys;
  for (const QString& key : order_)
    if (reused_.contains(key)) keys.append(key);
  return keys;
}

bool isHardFailure(ExpansionFailure failure) {
  // There is no default case, so a compiler that checks enum switches can point out a new failure
  // kind. A value outside the list counts as soft.
  switch (failure) {
    case ExpansionFailure::unsupportedModel:
    case ExpansionFailure::timeout:
    case ExpansionFailure::unavailable:
    case ExpansionFailure::error: return true;
    case ExpansionFailure::undecided:
    case ExpansionFailure::rejected:
    case ExpansionFailure::budget: return false;
  }
  return false;
}

} // namespace corvane
