#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// One child the model proposed for the node being expanded, its evidence normalised.
struct ProposedChild {
  QString key;
  QString kind;
  QString title;
  QString detail;
  QStringList evidence;
  bool operator==(const ProposedChild&) const = default;
};

// What the finishing calls of one request decided. The last successful call wins: children
// clear a leaf reason and a leaf clears the children.
class ExpansionResult {
 public:
  static std::shared_ptr<ExpansionResult> init() { return std::make_shared<ExpansionResult>(); }

  const std::vector<ProposedChild>& children() const { return children_; }
  const std::optional<QString>& leafReason() const { return leafReason_; }

  void setChildren(std::vector<ProposedChild> children) {
    children_ = std::move(children);
    leafReason_.reset();
  }
  void setLeaf(QString reason) {
    children_.clear();
    leafReason_ = std::move(reason);
  }

 private:
  std::vector<ProposedChild> children_;
  std::optional<QString> leafReason_;
};

struct AncestorEntry {
  QString key;
  QString kind;
  QString title;
};

// The node one request expands; the root has the key "root", level 0 and no ancestors.
struct ExpansionTarget {
  QString key;
  QString kind;
  int level = 0;
  QString title;
  std::vector<AncestorEntry> ancestors;  // root first
  QStringList siblingKeys;
  QStringList evidenceHints;  // at most 12 project paths
};

struct AnalysedNode {
  QString key;
  QString parentKey;
  QString nodeId;
  QString title;
  QString detail;
  QStringList evidence;
  bool fromRun = false;
};

// The analysed part of a sheet as one request sees it.
struct AnalysedTreeView {
  QString expandedKey;
  QString rootKey;
  QStringList order;  // the node keys in the tree's order
  QHash<QString, AnalysedNode> nodes;
};

} // namespace corvane
