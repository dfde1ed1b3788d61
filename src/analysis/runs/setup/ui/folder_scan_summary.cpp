/*
 * Shows one of three views of a folder read: in progress, refused or found. `setShown` switches
 * the views and, for a finished read, fills the labels and stores the skip lines. `showExpander`
 * derives the visibility of the expander and its list from `skipLines_` and `expanded_`, and
 * `showChevron` picks the matching icon. `expanded_` changes only in `toggle`, so the user's
 * choice survives a new read.
 */
#include "analysis/runs/setup/ui/folder_scan_summary.h"

#include "analysis/runs/setup/folder_scan_texts.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/line_icon.h"
#include "app/frame/progress_circle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

void drawChevronDown(QPainter& painter) {
  // Turns the right-pointing chevron a quarter about (12, 12). Painter transforms apply to a point
  // in reverse order: (15, 12) becomes (3, 0), then (0, 3), and ends at (12, 15), so right becomes
  // down.
  painter.translate(12, 12);
  painter.rotate(90);
  painter.translate(-12, -12);
  drawChevronRight(painter);
}

} // namespace

FolderScanSummary::FolderScanSummary(QWidget* parent) : SetupCard(Look::outlined, 10, QStringLiteral("ca_repo_summary"), parent) {
  reading_ = new QWidget;
  auto* readingRow = new QHBoxLayout(reading_);
  readingRow->setContentsMargins(0, 0, 0, 0);
  readingRow->setSpacing(10);
  readingRow->addWidget(new ProgressCircle(16), 0, Qt::AlignVCenter);
  readingRow->addWidget(new ToneLabel(QStringLiteral("Reading the folder…"), QStringLiteral("ca_repo_reading")), 1);
  column()->addWidget(reading_);

  refused_ = new ToneLabel({}, QStringLiteral("ca_repo_refused"));
  column()->addWidget(refused_);

  found_ = new QWidget;
  auto* found = new QVBoxLayout(found_);
  found->setContentsMargins(0, 0, 0, 0);
  found->setSpacing(4);
  headline_ = new ToneLabel({}, QStringLiteral("ca_repo_headline"));
  QFont emphasised = headline_->font();
  emphasised.setWeight(QFont::DemiBold);
  headline_->setFont(emphasised);
  found->addWidget(headline_);
  totals_ = new ToneLabel({}, QStringLiteral("ca_repo_totals"), ToneLabel::Tone::muted);
  found->addWidget(totals_);
  truncated_ = new ToneLabel({}, QStringLiteral("ca_repo_truncated"), ToneLabel::Tone::muted);
  truncated_->setSmall();
  found->addWidget(truncated_);
  expander_ = new QToolButton;
  expander_->setObjectName(QStringLiteral("ca_skipped_expander"));
  expander_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  expander_->setAutoRaise(true);
  expander_->setCursor(Qt::PointingHandCursor);
  connect(expander_, &QToolButton::clicked, this, &FolderScanSummary::toggle);
  found->addWidget(expander_, 0, Qt::AlignLeft);
  skipList_ = new QWidget;
  skipList_->setObjectName(QStringLiteral("ca_skipped_list"));
  auto* skips = new QVBoxLayout(skipList_);
  skips->setContentsMargins(26, 0, 0, 0);
  skips->setSpacing(4);
  found->addWidget(skipList_);
  column()->addWidget(found_);

  showChevron();
  // Runs last because it touches all three views, and it leaves only the reading one visible.
  setShown(Reading{});
}

void FolderScanSummary::setShown(const Shown& shown) {
  // The variant holds one alternative at a time, so these three tests show one view and hide the
  // other two.
  reading_->setVisible(std::holds_alternative<Reading>(shown));
  refused_->setVisible(std::holds_alternative<FolderScanRefused>(shown));
  found_->setVisible(std::holds_alternative<FolderScanData>(shown));
  if (const auto* refusal = std::get_if<FolderScanRefused>(&shown)) refused_->setText(preparationFailureText(refusal->reason));
  const auto* scan = std::get_if<FolderScanData>(&shown);
  // The found view is hidden by now. Its labels and `skipLines_` keep the earlier read's values
  // until the next `FolderScanData` overwrites them.
  if (!scan) return;
  headline_->setText(scanHeadline(scan->survey));
  totals_->setText(scanTotals(scan->survey));
  truncated_->setText(scan->survey.truncated ? scanTruncationNote(scan->limits) : QString());
  truncated_->setVisible(scan->survey.truncated);
  expander_->setText(skippedExpanderLabel(scan->survey));
  // Stored before the labels are filled and before `showExpander`, which both read it.
  skipLines_ = scanSkipLines(*scan);
  // One label per line, kept and refilled in place.
  QLayout* skips = skipList_->layout();
  // Labels are only ever added. After five lines, a read with three keeps all five labels and
  // hides the last two; one with seven then adds two more.
  while (skips->count() < skipLines_.size()) {
    auto* label = new ToneLabel({}, {}, ToneLabel::Tone::muted);
    label->setSmall();
    skips->addWidget(label);
  }
  for (int i = 0; i < skips->count(); ++i) {
    // The cast relies on this layout holding nothing but the labels added above.
    auto* label = static_cast<QLabel*>(skips->itemAt(i)->widget());
    // `value` returns an empty string past the end, so a spare label also loses its old text.
    label->setText(skipLines_.value(i));
    label->setVisible(i < skipLines_.size());
  }
  showExpander();
}

void FolderScanSummary::toggle() {
  // Flipped first, since both calls below read it.
  expanded_ = !expanded_;
  showExpander();
  showChevron();
}

void FolderScanSummary::showExpander() {
  // Without skip lines the list stays hidden even if `expanded_` is true. It opens again by itself
  // when a later read brings lines.
  const bool any = !skipLines_.isEmpty();
  expander_->setVisible(any);
  skipList_->setVisible(any && expanded_);
}

void FolderScanSummary::showChevron() {
  // The icon is made from the current palette, so `changeEvent` calls this again when the palette
  // changes.
  expander_->setIcon(lineIcon(expanded_ ? drawChevronDown : drawChevronRight, palette()));
}

void FolderScanSummary::changeEvent(QEvent* event) {
  SetupCard::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) showChevron();
}

} // namespace corvane
