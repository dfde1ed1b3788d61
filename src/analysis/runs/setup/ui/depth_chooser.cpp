/*
 * Shows the depths as segments, with the meaning of the selected one and any limit notes below.
 * `setValues` works out everything from the lens and depth it is given, and a click only reports
 * the depth through `onChanged`. Segment index and position in `kAnalysisDepths` are the same
 * throughout, because the labels are made from that array in order.
 */
#include "analysis/runs/setup/ui/depth_chooser.h"

#include "analysis/runs/setup/depth_texts.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/accessible_alert.h"
#include "app/frame/plain_text.h"
#include "app/frame/segmented_choice.h"

#include <QVBoxLayout>

#include <utility>

namespace corvane {

DepthChooser::DepthChooser(std::function<void(AnalysisDepth)> onChanged, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new ToneLabel(depthRowCaption(), QStringLiteral("depth_caption")));
  QStringList labels;
  for (AnalysisDepth depth : kAnalysisDepths) labels << depthLabel(depth);
  segments_ = new SegmentedChoice(labels, QStringLiteral("ca_depth_"));
  segments_->setObjectName(QStringLiteral("ca_depth"));
  segments_->setAccessibleName(depthRowCaption());
  connect(segments_, &SegmentedChoice::chosen, this, [onChanged = std::move(onChanged)](int index) {
    // The range test protects the array access: with three depths, only indexes 0 to 2 would be
    // reported.
    if (onChanged && index >= 0 && index < int(kAnalysisDepths.size())) onChanged(kAnalysisDepths[size_t(index)]);
  });
  column->addWidget(segments_);
  meaning_ = new ToneLabel({}, QStringLiteral("ca_depth_meaning"), ToneLabel::Tone::muted);
  column->addWidget(meaning_);
  note_ = new ToneLabel({}, QStringLiteral("ca_depth_note"), ToneLabel::Tone::muted);
  note_->setSmall();
  note_->hide();
  column->addWidget(note_);
}

void DepthChooser::setValues(AnalysisLens lens, AnalysisDepth depth) { setValues(lensInfo(lens), depth); }

void DepthChooser::setValues(const LensInfo& lens, AnalysisDepth depth) {
  // Selection and meaning both follow this value rather than `depth`, so the segment shown may
  // differ from the one passed in.
  const AnalysisDepth shown = effectiveDepth(depth, lens);
  QStringList notes;
  for (size_t i = 0; i < kAnalysisDepths.size(); ++i) {
    const std::optional<QString> note = depthLimitNote(kAnalysisDepths[i], lens);
    if (note) notes << *note;
    QAbstractButton* segment = segments_->segment(int(i));
    segment->setEnabled(!depthHasShallowerEquivalent(kAnalysisDepths[i], lens));
    // A depth with a limit note explains the limit in its tooltip; the others give their meaning.
    segment->setToolTip(plainToolTip(note.value_or(depthMeaning(kAnalysisDepths[i], lens))));
    if (kAnalysisDepths[i] == shown) segments_->setSelected(int(i));
  }
  const QString meaning = depthMeaning(shown, lens);
  // The old text is examined before it is replaced, and an unchanged meaning is not announced
  // again when `setValues` is repeated.
  if (meaning != meaning_->text()) {
    // The first text is part of the row being shown, not a change to read out.
    const bool change = !meaning_->text().isEmpty();
    meaning_->setText(meaning);
    if (change) announceChange(meaning_);
  }
  // The notes of all limited depths share one label, in depth order, whichever depth is selected.
  note_->setText(notes.join(u' '));
  note_->setVisible(!notes.isEmpty());
}

} // namespace corvane
