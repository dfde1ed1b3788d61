#pragma once

#include "view/ui/canvas/edge_layer_cache.h"

#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// The connector layer images of the last few sheets shown, so that a canvas built for a sheet
// shown again (a tab chosen back, a map opened again) starts from the frame its sheet last painted
// instead of stroking every connector afresh. Each image is a frame's worth of pixels and holds the
// layer it shows (its sheet's nodes and connectors): only the most recently asked for are kept.
class KeptEdgeLayers {
 public:
  explicit KeptEdgeLayers(int limit = 4) : limit_(limit) {}

  // The layer image of the map's sheet, created empty on first request; the sheet becomes the
  // most recent.
  std::shared_ptr<EdgeLayerCache> of(const QString& mapId, const QString& sheetId);

 private:
  struct Kept {
    QString mapId;
    QString sheetId;
    std::shared_ptr<EdgeLayerCache> layer;
  };
  int limit_;
  std::vector<Kept> kept_; // most recent last
};

} // namespace corvane
