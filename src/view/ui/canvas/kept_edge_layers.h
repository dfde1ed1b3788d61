#pragma once

#include "view/ui/canvas/edge_layer_cache.h"

#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// The connector layer images of the last few sheets a screen showed, so that a canvas built for a
// sheet shown again (a tab chosen back) starts from the frame its sheet last painted instead of
// stroking every connector afresh. Each image is a frame's worth of pixels: only the most recently
// asked for are kept.
class KeptEdgeLayers {
 public:
  explicit KeptEdgeLayers(int limit = 4) : limit_(limit) {}

  // The sheet's layer image, created empty on first request; the sheet becomes the most recent.
  std::shared_ptr<EdgeLayerCache> of(const QString& sheetId);

 private:
  int limit_;
  std::vector<std::pair<QString, std::shared_ptr<EdgeLayerCache>>> kept_; // most recent last
};

} // namespace corvane
