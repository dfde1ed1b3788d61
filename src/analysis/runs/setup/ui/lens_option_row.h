#pragma once

#include "analysis/runs/setup/ui/lens_tile.h"

#include <QVariantAnimation>

#include <chrono>
#include <functional>

namespace corvane {

// One lens of the lens list: a radio mark, the lens's icon, label, description and level kinds.
// The chosen one has a 2 px border in the accent colour on a tinted ground, the others a 1 px
// outline; a change of choice fades from one to the other. Tapping it calls `onTap`, which
// decides the choice: the row itself never changes its state. Assistive tools hear a button and
// whether it is the chosen one.
class LensOptionRow : public LensTile {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kChangeDuration{200};

  LensOptionRow(AnalysisLens lens, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return isChecked(); }
  // 0 unselected, 1 selected, in between while the change is drawn.
  double selectionBlend() const { return blend_; }

 protected:
  void nextCheckState() override {}
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* mark_ = nullptr;
  QVariantAnimation change_;
  double blend_ = 0;
};

} // namespace corvane
