/*
 * Shows a run that stopped short, with buttons to resume, revert or keep it. The constructor
 * builds the widgets and connects the buttons once; setInputs can then be called repeatedly,
 * storing the callbacks the clicks look up and setting texts, visibility and enabled state from
 * the same inputs.
 */
#include "analysis/runs/ui/interrupted_run_banner.h"

#include "analysis/runs/status/run_banner_lines.h"
#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

// Calling an empty std::function throws, and several of the callbacks may be left out.
void callIfGiven(const std::function<void()>& call) {
  if (call) call();
}

} // namespace

InterruptedRunBanner::InterruptedRunBanner(QWidget* parent) : StatusCard(parent) {
  setObjectName(QStringLiteral("ca_run_banner"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kShadow + 16, kShadow + 12, kShadow + 16, kShadow + 12);
  column->setSpacing(6);
  headline_ = new ClampedText(2);
  headline_->setObjectName(QStringLiteral("ca_run_banner_headline"));
  setHeadingFont(headline_, 1.0);
  column->addWidget(headline_);
  detail_ = new ClampedText(2);
  detail_->setObjectName(QStringLiteral("ca_run_banner_detail"));
  column->addWidget(detail_);
  problem_ = new ClampedText(4);
  problem_->setObjectName(QStringLiteral("ca_run_banner_problem"));
  column->addWidget(problem_);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  relocate_ = outlinedButton(QStringLiteral("Choose the new location…"), QStringLiteral("ca_banner_relocate"));
  row->addWidget(relocate_);
  row->addStretch(1);
  keep_ = textButton(QStringLiteral("Keep as is"), QStringLiteral("ca_banner_keep"));
  revert_ = textButton(QStringLiteral("Revert"), QStringLiteral("ca_banner_revert"));
  revert_->setToolTip(QStringLiteral("Take back what this analysis added to the map"));
  resume_ = filledButton(QStringLiteral("Resume"), QStringLiteral("ca_banner_resume"));
  stop_ = outlinedButton(QStringLiteral("Stop"), QStringLiteral("ca_banner_stop"));
  for (QPushButton* button : {keep_, revert_, resume_, stop_}) row->addWidget(button);
  column->addLayout(row);

  // The handlers read inputs_ at the click, so new callbacks take effect without connecting again.
  connect(relocate_, &QPushButton::clicked, this, [this] { callIfGiven(inputs_.onRelocate); });
  connect(keep_, &QPushButton::clicked, this, [this] { callIfGiven(inputs_.onKeep); });
  connect(revert_, &QPushButton::clicked, this, [this] { callIfGiven(inputs_.onRevert); });
  connect(resume_, &QPushButton::clicked, this, [this] { callIfGiven(inputs_.onResume); });
  connect(stop_, &QPushButton::clicked, this, [this] { callIfGiven(inputs_.onStop); });
}

void InterruptedRunBanner::setInputs(Inputs inputs) {
  inputs_ = std::move(inputs);
  // Reads the stored copy, since `inputs` has been moved from.
  const RunBannerLines lines = runBannerLines(inputs_.summary);
  headline_->setText(lines.headline);
  detail_->setText(lines.detail);
  // An empty message counts as none, so the problem line takes no room.
  const bool problem = inputs_.message && !inputs_.message->isEmpty();
  problem_->setVisible(problem);
  problem_->setText(problem ? *inputs_.message : QString());
  problem_->setColor(errorColor(palette()));
  // The callback's presence decides whether the button shows; being busy just disables it.
  relocate_->setVisible(bool(inputs_.onRelocate));
  relocate_->setEnabled(!inputs_.busy);
  // Stop is left out of this list, as it has to stay usable while an action runs.
  for (QPushButton* button : {keep_, revert_, resume_}) button->setEnabled(!inputs_.busy);
  // Resume and Stop trade places: with a stop callback given, Stop shows and Resume is hidden, so
  // one of the two is on view either way.
  const bool stopping = bool(inputs_.onStop);
  resume_->setVisible(!stopping);
  resume_->setToolTip(lines.resumeTooltip);
  stop_->setVisible(stopping);
}

} // namespace corvane
