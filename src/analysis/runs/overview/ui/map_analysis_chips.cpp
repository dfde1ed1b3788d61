/*
 * Shows a map's chips as a row of bordered labels. A change signal for the map or a new palette
 * discards the whole row and builds it again from the source, so no label is ever updated in
 * place. The texts kept beside the row are the chips' own, without the leading sign or any cut.
 */
#include "analysis/runs/overview/ui/map_analysis_chips.h"

#include "analysis/runs/overview/analysis_chips.h"
#include "app/frame/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace corvane {

namespace {

constexpr int kChipTextSize = 11;
constexpr int kChipLines = 2;
constexpr int kChipMaxWidth = 320;

// The schema sign of an analysed map, the undo sign of a reverted one, the ellipsis of a run.
QString signOf(MapAnalysisChip::Kind kind) {
  switch (kind) {
    case MapAnalysisChip::Kind::analysed: return QStringLiteral("\u25A6 ");
    case MapAnalysisChip::Kind::reverted: return QStringLiteral("\u21B6 ");
    case MapAnalysisChip::Kind::analysing: return QStringLiteral("\u25CC ");
  }
  return {};
}

// Made without a parent; adding it to the row's layout gives it one.
QLabel* chipLabel(const MapAnalysisChip& chip, const QPalette& palette) {
  auto* label = plainLabel();
  label->setObjectName(chip.key);
  label->setToolTip(plainToolTip(chip.text));
  QFont font = label->font();
  font.setPixelSize(kChipTextSize);
  label->setFont(font);
  // One line while it fits; a long lens list wraps to a second and is cut there.
  const QFontMetrics metrics(font);
  const QString text = signOf(chip.kind) + chip.text;
  const bool wraps = metrics.horizontalAdvance(text) > kChipMaxWidth;
  label->setWordWrap(wraps);
  // Wrapping leaves unused room at line ends, so the cut comes four average characters before two
  // full lines. With 6 px characters the bound is 640 - 24 = 616 px: a 500 px text wraps whole, a
  // 700 px one is elided.
  label->setText(wraps ? metrics.elidedText(text, Qt::ElideRight, kChipMaxWidth * kChipLines - metrics.averageCharWidth() * 4)
                       : text);
  // The extra 14 px equals the style's padding and border on both sides, 2 × (6 + 1).
  label->setMaximumWidth(kChipMaxWidth + 14);
  label->setMaximumHeight(metrics.lineSpacing() * kChipLines + 6);
  // The colour is written into the style sheet as plain numbers, which is why a palette change has
  // to rebuild the chips.
  const QColor tint = palette.color(QPalette::Highlight);
  label->setStyleSheet(QStringLiteral("QLabel { border: 1px solid rgba(%1, %2, %3, 90); border-radius: 8px; padding: 1px 6px; }")
                           .arg(tint.red())
                           .arg(tint.green())
                           .arg(tint.blue()));
  return label;
}

} // namespace

MapAnalysisChips::MapAnalysisChips(QString mapId, AnalysisChipsSource& source, QWidget* parent)
    : QWidget(parent), mapId_(std::move(mapId)), source_(source), row_(new QHBoxLayout(this)) {
  setObjectName(QStringLiteral("map_analysis_chips"));
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(6);
  connect(&source_, &AnalysisChipsSource::changed, this, [this](const QString& mapId) {
    if (mapId == mapId_) rebuild();
  });
  rebuild();
}

void MapAnalysisChips::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) rebuild();
}

void MapAnalysisChips::rebuild() {
  while (QLayoutItem* item = row_->takeAt(0)) {
    // Deleting a layout item does not delete its widget, so both go; the stretch item has a null
    // widget, which delete accepts.
    delete item->widget();
    delete item;
  }
  const QList<MapAnalysisChip> chips = source_.chips(mapId_);
  texts_.clear();
  for (const MapAnalysisChip& chip : chips) {
    row_->addWidget(chipLabel(chip, palette()));
    texts_ << chip.text;
  }
  row_->addStretch(1);
  setVisible(!chips.isEmpty());
}

} // namespace corvane
