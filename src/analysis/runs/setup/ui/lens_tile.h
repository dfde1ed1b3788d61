#pragma once

#include "analysis/engine/setup/analysis_lens.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

namespace corvane {

// A tappable tile for one lens: its icon, its label and what it maps, and on request the kinds of
// its levels; the tile grows as tall as its wrapped text needs and lights up under the pointer.
class LensTile : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr double kRadius = 10;

  LensTile(AnalysisLens lens, bool showLevels, QWidget* parent = nullptr);
  AnalysisLens lens() const { return lens_; }

 protected:
  // The row that holds the icon and the texts; a subclass may put a mark in front.
  QHBoxLayout* row() const { return row_; }
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyColours();

  AnalysisLens lens_;
  QHBoxLayout* row_ = nullptr;
  QLabel* icon_ = nullptr;
  QList<QLabel*> muted_;
};

} // namespace corvane
