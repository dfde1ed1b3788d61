/*
 * Keeps layers in order of last request by moving each one asked for to the back.
 */
#include "view/ui/canvas/kept_edge_layers.h"

#include <algorithm>

namespace corvane {

std::shared_ptr<EdgeLayerCache> KeptEdgeLayers::of(const QString& mapId, const QString& sheetId) {
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& entry) {
    return entry.mapId == mapId && entry.sheetId == sheetId;
  });
  std::shared_ptr<EdgeLayerCache> layer = found == kept_.end() ? std::make_shared<EdgeLayerCache>() : found->layer;
  if (found != kept_.end()) kept_.erase(found);
  kept_.push_back({mapId, sheetId, layer});
  // With a limit of 4, a fifth sheet drops the front entry; whoever still shares that layer keeps
  // it alive.
  if (int(kept_.size()) > limit_) kept_.erase(kept_.begin());
  return layer;
}

} // namespace corvane
