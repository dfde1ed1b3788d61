#pragma once

#include "analysis/engine/merge/analysed_tree.h"
#include "analysis/engine/run/evidence_stamper.h"
#include "analysis/engine/run/expansion_queue.h"
#include "analysis/runs/journal/run_records.h"
#include "model/map_document.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvane {

// The runs a new run of a sheet may take answers over from, indexed once: for each key the first
// run node, through the runs in their order, that the run settled (neither pending nor beyond its
// depth), with that run's children of it.
class EarlierRuns {
 public:
  struct Settled {
    AnalysisRunNode node;
    QList<AnalysisRunNode> children;
  };

  EarlierRuns() = default;
  explicit EarlierRuns(const QList<AnalysisRunSnapshot>& runs);

  bool isEmpty() const { return runIds_.isEmpty(); }
  const QStringList& runIds() const { return runIds_; }
  const Settled* settled(const QString& key) const;

 private:
  QStringList runIds_;
  QHash<QString, Settled> settled_;
};

// An earlier answer taken over, with the map node of each child it re-adds.
struct FoundReuse {
  ReuseMatch match;
  QList<std::pair<QString, QString>> childNodeIds;  // (key, map node id)
};

// What an earlier run found for the node of `key` when nothing it rests on changed: the node is
// on the map without an incomplete or truncated mark, the earlier run expanded it without cutting
// children or made it a leaf, and the files it and its children cited have the same size and time.
// An expansion re-adds its earlier children still on the map (not stale), then the node's other
// analysed children there, such as one the user dragged under it; each key once.
std::optional<FoundReuse> findReuse(const QString& key, const MapDocument& document, const AnalysedTree& tree,
                                    const EarlierRuns& earlier, const EvidenceStamper& stamper);

} // namespace corvane
