/*
 * Describes a node list made from an already laid-out sheet, so that the earlier run can be
 * reused. The two builders record where each node stood before, and earlierFor hands out the run
 * only if root, measurer and node count still match.
 */
#include "model/laid_out_sheet.h"

namespace corvane {

bool LaidOutSheet::measuresAlike(const NodeMeasurer& other) const {
  // The same measurer object may have been given another font or badge set since the run, so its
  // present state is compared as well.
  return &other == measurer && other.baseTextStyle() == baseTextStyle && other.badgeNodeIds() == badgeNodeIds;
}

std::optional<EarlierLayout> LaidOutEdit::earlierFor(qsizetype count, const QString& rootId,
                                                     const NodeMeasurer& measurer) const {
  if (sheet->rootId != rootId || !sheet->measuresAlike(measurer) || earlierSlots.size() != size_t(count))
    return std::nullopt;
  return EarlierLayout{*sheet->run, edit()};
}

LaidOutEdit appendedTo(std::shared_ptr<const LaidOutSheet> sheet, std::vector<int> changed, qsizetype added) {
  LaidOutEdit edit;
  const qsizetype count = sheet->nodes.size();
  edit.earlierSlots.reserve(size_t(count + added));
  for (int i = 0; i < count; ++i) edit.earlierSlots.push_back(i);
  edit.edited = std::move(changed);
  // With 3 nodes, `changed` {1} and 2 added, the slots are 0, 1, 2, -1, -1 and the edited nodes 1,
  // 3, 4.
  for (qsizetype k = 0; k < added; ++k) {
    edit.earlierSlots.push_back(-1);
    edit.edited.push_back(int(count + k));
  }
  edit.sheet = std::move(sheet);
  return edit;
}

LaidOutEdit withRemoved(std::shared_ptr<const LaidOutSheet> sheet, std::vector<qsizetype> removed) {
  LaidOutEdit edit;
  const qsizetype count = sheet->nodes.size();
  edit.earlierSlots.reserve(size_t(count) - removed.size());
  auto gone = removed.cbegin();
  for (int i = 0; i < count; ++i) {
    // Both sequences are walked once, which needs `removed` ascending and without duplicates. With
    // 4 nodes and {1, 3} removed the slots are 0, 2.
    if (gone != removed.cend() && *gone == i) {
      ++gone;
      continue;
    }
    edit.earlierSlots.push_back(i);
  }
  edit.removed = std::move(removed);
  edit.sheet = std::move(sheet);
  return edit;
}

} // namespace corvane
