#pragma once

#include "analysis/engine/project/expansion_records.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

// One node of a sheet's analysed tree as the engine's index holds it.
struct AnalysedTreeEntry {
  QString key;        // its analysis key
  QString parentKey;  // its parent's analysis key
  QString nodeId;
  QString title;
  QString detailText;  // the node's whole detail, evidence lines included
  QStringList evidence;
  bool hasRunId = false;
  bool stale = false;
};

// The analysed tree of a run's sheet, in the tree's order.
class AnalysedTreeSource {
 public:
  virtual ~AnalysedTreeSource() = default;
  virtual QString rootKey() const = 0;
  virtual std::vector<AnalysedTreeEntry> entries() const = 0;
};

// The view one request gets: every keyed node that is not marked stale. Without a tree, the
// target's key over an empty "root".
AnalysedTreeView analysedTreeViewOf(const AnalysedTreeSource* tree, const ExpansionTarget& target);

// The children of the target that an earlier run wrote, in the view's order.
std::vector<AnalysedNode> childrenFromRun(const AnalysedTreeView& view, const ExpansionTarget& target);

} // namespace corvane
