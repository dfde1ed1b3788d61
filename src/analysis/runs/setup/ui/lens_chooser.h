#pragma once

#include "analysis/engine/setup/analysis_lens.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;

namespace corvane {

class LensOptionRow;

// "What to map" and one row per lens, in lens order: two by two from 480 px of width
// (architecture beside features, data model beside tech stack), one column below, 8 px apart.
// It shows the lens it is given; a tap on a row calls `onChanged` with that row's lens.
class LensChooser : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTwoColumnsFrom = 480;

  LensChooser(AnalysisLens lens, std::function<void(AnalysisLens)> onChanged, QWidget* parent = nullptr);

  void setLens(AnalysisLens lens);
  bool isTwoColumns() const { return twoColumns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool twoColumns);

  QGridLayout* grid_ = nullptr;
  QList<LensOptionRow*> rows_;
  bool twoColumns_ = false;
};

} // namespace corvane
