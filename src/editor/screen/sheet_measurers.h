#pragma once

#include "model/node_measurer.h"

#include <QString>

#include <map>
#include <memory>

namespace corvane {

// The measurer of each sheet the editor showed, kept for the life of the application: commands in a map's history hold
// on to the measurer they were built with and may be redone after the page (or the whole editor) that built them is
// gone.
class SheetMeasurers {
 public:
  // The sheet's measurer, created with defaults on first request; its address never changes.
  NodeMeasurer& measurer(const QString& sheetId);

 private:
  std::map<QString, std::unique_ptr<NodeMeasurer>> measurers_;
};

} // namespace corvane
