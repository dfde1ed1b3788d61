#pragma once

#include "ai/map/edits/map_edit.h"
#include "model/commands/edit_command.h"
#include "model/map_document.h"
#include "model/node_measurer.h"
#include "model/reserved_attributes.h"
#include "storage/schema/row_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace corvane {

class AppDatabase;

// Ids in the order they were first added.
class OrderedIdSet {
 public:
  void insert(const QString& id) {
    if (!members_.contains(id)) {
      members_.insert(id);
      order_ << id;
    }
  }
  bool contains(const QString& id) const { return members_.contains(id); }
  qsizetype size() const { return order_.size(); }
  bool isEmpty() const { return order_.isEmpty(); }
  const QStringList& ids() const { return order_; }
  QSet<QString> toSet() const { return members_; }
  OrderedIdSet without(const QSet<QString>& removed) const;

 private:
  QSet<QString> members_;
  QStringList order_;
};

// Reserved attributes to write, per node reference, in the order given.
using ReservedAttributesByReference = QList<std::pair<QString, ReservedAttributeChanges>>;

struct MapEditsApplyOptions {
  // Extra names for existing nodes: alias to node id.
  QHash<QString, QString> keyAliases;
  ReservedAttributesByReference reservedAttributes;
  // The node an extend run was started on.
  std::optional<QString> focusNodeId;
  AiReflow reflow = AiReflow::subtree;
};

// What an edit list becomes on one sheet: commands not yet run and the contribution rows to write
// with them.
struct MapEditsApplyResult {
  OrderedIdSet created;
  OrderedIdSet changed;
  OrderedIdSet relations;
  OrderedIdSet reservedAttributeNodes;
  // The surviving parent of each deleted branch and both ends of each new relation: nodes the
  // batch touched without changing them, so a batch of only deletions or relations still shows.
  OrderedIdSet touched;
  QList<int> skipped;
  QList<EditCommandPtr> commands;
  QList<schema::AiContributionsCompanion> contributions;
  OrderedIdSet contributedNodes;
  int appliedCount = 0;
  // The measurer of the sheet after the batch, with the AI badges it adds; the realign commands
  // refer to it, so it lives as long as they do.
  std::shared_ptr<NodeMeasurer> afterMeasurer;
};

// Turns model-proposed edits into the commands of one sheet without writing anything. A bad edit
// is skipped by index and the log says why; nothing is thrown for it. `toolPapers`, when given,
// holds the arXiv ids the model's tools returned in this run.
MapEditsApplyResult applyMapEdits(AppDatabase& database, const MapEdits& edits,
                                  const std::optional<QSet<QString>>& toolPapers, const MapDocument& document,
                                  NodeMeasurer& measurer, const QString& modelName, const QString& sheetId,
                                  const MapEditsApplyOptions& options = {});

} // namespace corvane
