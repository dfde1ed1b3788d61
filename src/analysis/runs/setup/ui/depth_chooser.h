#pragma once

#include "analysis/engine/run/run_outcome.h"
#include "analysis/engine/setup/analysis_lens.h"

#include <QWidget>

#include <functional>

namespace corvane {

class SegmentedChoice;
class ToneLabel;

// "Depth", one segment per depth with the one reaching as deep as the chosen depth selected,
// what that depth maps under the lens (read out when it changes), and the notes of depths that
// give no more than a shallower one under this lens, whose segments are off. Choosing a segment
// calls `onChanged`; what is shown stays what it is given.
class DepthChooser : public QWidget {
  Q_OBJECT
 public:
  explicit DepthChooser(std::function<void(AnalysisDepth)> onChanged, QWidget* parent = nullptr);

  void setValues(AnalysisLens lens, AnalysisDepth depth);
  // The same for a lens described by its label and level kinds.
  void setValues(const LensInfo& lens, AnalysisDepth depth);

 private:
  SegmentedChoice* segments_ = nullptr;
  ToneLabel* meaning_ = nullptr;
  ToneLabel* note_ = nullptr;
};

} // namespace corvane
