/*
 * Builds one option row per entry of the lens table and sets the rows in a grid of one or two
 * columns, depending on the width. A tap only travels outwards through `onChanged`: the rows do
 * not toggle themselves, so the marks move when setLens is called. The rows are created once and
 * afterwards only change cells.
 */
#include "analysis/runs/setup/ui/lens_chooser.h"

#include "analysis/runs/setup/ui/lens_option_row.h"
#include "analysis/runs/setup/ui/tone_label.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

LensChooser::LensChooser(AnalysisLens lens, std::function<void(AnalysisLens)> onChanged, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ca_lens_list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new ToneLabel(QStringLiteral("What to map"), QStringLiteral("lens_list_caption")));
  grid_ = new QGridLayout;
  grid_->setSpacing(8);
  column->addLayout(grid_);
  for (const LensInfo& info : lensTable()) {
    const AnalysisLens rowLens = info.lens;
    // The row starts without a parent; adding it to the grid in arrange hands it to this widget.
    rows_ << new LensOptionRow(rowLens, rowLens == lens, [onChanged, rowLens] {
      if (onChanged) onChanged(rowLens);
    });
  }
  arrange(true);
}

void LensChooser::setLens(AnalysisLens lens) {
  for (LensOptionRow* row : rows_) row->setSelected(row->lens() == lens);
}

void LensChooser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A width of exactly kTwoColumnsFrom already gives two columns, and the grid is laid again only
  // when the limit is crossed.
  const bool twoColumns = event->size().width() >= kTwoColumnsFrom;
  if (twoColumns != twoColumns_) arrange(twoColumns);
}

void LensChooser::arrange(bool twoColumns) {
  twoColumns_ = twoColumns;
  for (LensOptionRow* row : rows_) grid_->removeWidget(row);
  // Row 3, for example, goes to cell (1, 1) in two columns and to (3, 0) in one.
  for (int i = 0; i < rows_.size(); ++i) {
    if (twoColumns)
      grid_->addWidget(rows_[i], i / 2, i % 2);
    else
      grid_->addWidget(rows_[i], i, 0);
  }
  // Both columns take half the width, and a column that is gone takes none.
  grid_->setColumnStretch(0, 1);
  grid_->setColumnStretch(1, twoColumns ? 1 : 0);
  updateGeometry();
}

} // namespace corvane
