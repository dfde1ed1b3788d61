#pragma once

#include "model/map_node.h"
#include "model/node_measurer.h"
#include "model/sheet_relayout.h"

#include <QFont>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// A sheet's node list with the tables of the whole-sheet run that laid it out (in list order,
// every point as stored) and the measurer whose sizes that run took: what a layout of a list made
// from this very one by a known edit starts from instead of laying out the whole sheet.
struct LaidOutSheet {
  QList<MapNode> nodes;
  QString rootId;
  std::shared_ptr<const KeptLayoutRun> run;
  const NodeMeasurer* measurer = nullptr;
  QFont baseTextStyle;
  QSet<QString> badgeNodeIds;

  // Whether `other` gives every unchanged node the size the run took: the same measurer, with
  // the font and badge set it measured with.
  bool measuresAlike(const NodeMeasurer& other) const;
};

// A list made from a laid-out sheet's nodes, described as the run's relayout takes it
// (`SheetEdit`): the sheet, each node's index in it, the nodes changed or added, those left out.
struct LaidOutEdit {
  std::shared_ptr<const LaidOutSheet> sheet;
  std::vector<int> earlierSlots;
  std::vector<int> edited;
  std::vector<qsizetype> removed;

  SheetEdit edit() const { return {sheet->nodes, earlierSlots, edited, removed}; }
  // The run for a layout of the list this describes (of `count` nodes) around `rootId` measured
  // by `measurer`; none where the run does not serve it.
  std::optional<EarlierLayout> earlierFor(qsizetype count, const QString& rootId, const NodeMeasurer& measurer) const;
};

// The sheet's nodes with those at `changed` (ascending) altered in place and `added` nodes after
// the last one.
LaidOutEdit appendedTo(std::shared_ptr<const LaidOutSheet> sheet, std::vector<int> changed, qsizetype added);
// The sheet's nodes but those at `removed` (ascending), the others in their order.
LaidOutEdit withRemoved(std::shared_ptr<const LaidOutSheet> sheet, std::vector<qsizetype> removed);

} // namespace corvane
