/*
 * Shows a run's progress as a card and passes its button clicks on. The area hands over the
 * engine, notifier and callbacks through setInputs, which rebuilds at once; later changes from the
 * ticker or a new width go through scheduleRebuild and wait for the event loop. Each rebuild
 * gathers the progress and facts, lets runPanelLines decide what to show, keeps the answer in
 * lines_ and has applyLines put it on the widgets. The Stop button reads lines_ again when
 * clicked, so what it does matches what was last shown.
 */
#include "analysis/runs/ui/analysis_run_panel.h"

#include "analysis/runs/journal/current_analysis.h"
#include "analysis/runs/ui/run_status_icons.h"
#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

// QProgressBar counts in whole numbers, so the 0..1 fraction is spread over this many steps.
constexpr int kBarSteps = 1000;
constexpr int kMarkSize = 18;

// With an icon the text moves out of the button, so the tooltip has to name it; with text, a
// tooltip that repeats it is dropped. Dismiss passes "Dismiss" for both and so has a tooltip just
// as an icon. The accessible name stays the text either way. A hidden button keeps its old look
// until it is shown again.
void setButton(QPushButton* button, bool shown, bool asIcon, const QIcon& icon, const QString& text, const QString& tooltip) {
  button->setVisible(shown);
  if (!shown) return;
  button->setText(asIcon ? QString() : text);
  button->setIcon(asIcon ? icon : QIcon());
  button->setToolTip(asIcon ? tooltip : (tooltip == text ? QString() : tooltip));
  button->setAccessibleName(text);
}

} // namespace

AnalysisRunPanel::AnalysisRunPanel(QWidget* parent)
    : StatusCard(parent),
      ticker_(RunPanelTicker::Panel{[this] { scheduleRebuild(); }, [this] { return isVisible(); }}) {
  setObjectName(QStringLiteral("ca_progress_panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kShadow + 16, kShadow + 10, kShadow + 16, kShadow + 14);
  column->setSpacing(6);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  spinner_ = new ProgressCircle(kMarkSize);
  mark_ = new QLabel;
  mark_->setFixedSize(kMarkSize, kMarkSize);
  top->addWidget(spinner_, 0, Qt::AlignVCenter);
  top->addWidget(mark_, 0, Qt::AlignVCenter);
  headline_ = new ClampedText(1);
  headline_->setObjectName(QStringLiteral("ca_progress_headline"));
  setHeadingFont(headline_, 1.0);
  top->addWidget(headline_, 1, Qt::AlignVCenter);

  skip_ = textButton(QStringLiteral("Skip"), QStringLiteral("ca_btn_skip_index"));
  skip_->setToolTip(QStringLiteral("Leave the rest unindexed: a search indexes it when it needs it"));
  stop_ = textButton(QStringLiteral("Stop"), QStringLiteral("ca_btn_stop_run"));
  resume_ = textButton(QStringLiteral("Resume"), QStringLiteral("ca_btn_resume_run"));
  revert_ = textButton(QStringLiteral("Revert"), QStringLiteral("ca_btn_revert_run"));
  dismiss_ = textButton(QStringLiteral("Dismiss"), QStringLiteral("ca_btn_dismiss_run"));
  for (QPushButton* button : {skip_, stop_, resume_, revert_, dismiss_}) top->addWidget(button, 0, Qt::AlignVCenter);
  // The row's widgets were made without a parent; adding the row to the panel's own layout makes
  // them children of the panel, which then deletes them.
  column->addLayout(top);

  secondLine_ = new ClampedText(2);
  secondLine_->setObjectName(QStringLiteral("ca_progress_level"));
  column->addWidget(secondLine_);
  counter_ = new QLabel;
  counter_->setObjectName(QStringLiteral("ca_step_counter"));
  counter_->setTextFormat(Qt::PlainText);
  column->addWidget(counter_);
  bar_ = new QProgressBar;
  bar_->setObjectName(QStringLiteral("ca_progress_bar"));
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  bar_->setAccessibleName(QStringLiteral("Analysis progress"));
  column->addWidget(bar_);

  connect(skip_, &QPushButton::clicked, this, [this] {
    if (notifier_) notifier_->skipIndexing();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    // One button serves two stops: the map's action once the run has ended, otherwise the run
    // itself. The control of the last rebuild decides which.
    if (lines_.control == RunPanelControl::stopAction) {
      if (actions_.onStop) actions_.onStop();
    } else if (notifier_) {
      notifier_->stop();
    }
  });
  connect(resume_, &QPushButton::clicked, this, [this] {
    if (actions_.onResume) actions_.onResume();
  });
  connect(revert_, &QPushButton::clicked, this, [this] {
    if (actions_.onRevert) actions_.onRevert();
  });
  connect(dismiss_, &QPushButton::clicked, this, [this] {
    if (actions_.onClose) actions_.onClose();
  });
}

AnalysisRunPanel::~AnalysisRunPanel() {
  // Stops following before the call below, so a change that call may bring does not come back to a
  // panel being destroyed.
  ticker_.follow(nullptr);
  // Leaving the map leaves the rest of the run's search indexing out.
  if (notifier_) notifier_->skipIndexing();
}

// Also called on a panel already shown, to refresh its callbacks and message. The engine and
// notifier are held by QPointer and not owned: if either is destroyed, the pointer turns null and
// the next rebuild does without it.
void AnalysisRunPanel::setInputs(HeldAnalysisEngine* engine, AnalysisProgressNotifier* notifier, Actions actions,
                                 std::optional<QString> message) {
  engine_ = engine;
  notifier_ = notifier;
  actions_ = std::move(actions);
  message_ = std::move(message);
  ticker_.follow(notifier);
  rebuild();
}

void AnalysisRunPanel::resizeEvent(QResizeEvent* event) {
  StatusCard::resizeEvent(event);
  // Of the facts given to runPanelLines just the width depends on size, so a change of height
  // alone needs no rebuild.
  if (event->size().width() != event->oldSize().width()) scheduleRebuild();
}

// The flag folds many requests into one: ten changes before the event loop turns queue a single
// call. With the panel as context object, Qt drops the queued call if the panel is destroyed
// first.
void AnalysisRunPanel::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // A direct rebuild may have run since this call was queued and cleared the flag; the work
        // is then already done.
        if (!rebuildPending_) return;
        rebuild();
      },
      Qt::QueuedConnection);
}

void AnalysisRunPanel::rebuild() {
  rebuildPending_ = false;
  ++rebuilds_;
  // Without a notifier a default progress stands in, so the panel can still be drawn.
  const AnalysisProgress progress = notifier_ ? notifier_->progress() : AnalysisProgress{};
  RunPanelFacts facts;
  facts.message = message_;
  // An empty callback is how the area says that an action is not offered.
  facts.resumeOffered = bool(actions_.onResume);
  facts.revertOffered = bool(actions_.onRevert);
  facts.actionStopOffered = bool(actions_.onStop);
  facts.screenWidth = window()->width();
  facts.now = QDateTime::currentDateTimeUtc();
  // An engine that has not started is not over, whatever ended() says; a missing engine also
  // counts as not over.
  facts.sessionEnded = engine_ && engine_->started() && engine_->ended();
  lines_ = runPanelLines(progress, facts);
  applyLines();
}

void AnalysisRunPanel::applyLines() {
  const QPalette& colours = palette();
  const QColor error = errorColor(colours);
  spinner_->setVisible(lines_.mark == RunPanelMark::spinner);
  mark_->setVisible(lines_.mark != RunPanelMark::spinner);
  if (lines_.mark != RunPanelMark::spinner) mark_->setPixmap(runMarkIcon(lines_.mark, colours, error).pixmap(kMarkSize, kMarkSize));

  headline_->setText(lines_.headline);
  // Titles and failures come from the model and the disk: never read as markup.
  headline_->setToolTip(plainToolTip(lines_.headlineTooltip));
  // The label changes its object name with the phase, so a lookup of ca_phase_embed finds it just
  // while the line tells of indexing.
  secondLine_->setObjectName(lines_.indexing ? QStringLiteral("ca_phase_embed") : QStringLiteral("ca_progress_level"));
  secondLine_->setText(lines_.secondLine);
  secondLine_->setToolTip(plainToolTip(lines_.secondLine));
  secondLine_->setColor(lines_.secondLineIsError ? error : colours.color(QPalette::PlaceholderText));
  counter_->setText(lines_.counter);

  if (lines_.barIndeterminate) {
    // A range of 0 to 0 makes QProgressBar show its busy state instead of a share.
    bar_->setRange(0, 0);
  } else {
    // Leaves the busy state before the value is set; a fraction of 0.25 becomes 250 of 1000, and
    // the cast cuts off any remainder.
    bar_->setRange(0, kBarSteps);
    bar_->setValue(int(lines_.barFraction * kBarSteps));
  }
  // Starts from a fresh copy of the panel's palette each time, so a bar that was red or muted gets
  // its normal highlight back.
  QPalette barColours = colours;
  if (lines_.barTone == RunPanelTone::error)
    barColours.setColor(QPalette::Highlight, error);
  else if (lines_.barTone == RunPanelTone::muted)
    barColours.setColor(QPalette::Highlight, colours.color(QPalette::PlaceholderText));
  bar_->setPalette(barColours);

  skip_->setVisible(lines_.control == RunPanelControl::skipIndexing);
  const bool stopShown = lines_.control == RunPanelControl::stopRun || lines_.control == RunPanelControl::stopAction;
  stop_->setVisible(stopShown);
  stop_->setText(lines_.stopText);
  stop_->setEnabled(lines_.stopEnabled);
  const bool buttons = lines_.control == RunPanelControl::buttons;
  const bool icons = lines_.iconButtons;
  // Resume and Revert need both the buttons control and their own flag; Dismiss below needs just
  // the control, so an ended run can be closed even when neither is offered.
  setButton(resume_, buttons && lines_.resume, icons, playIcon(colours), QStringLiteral("Resume"), lines_.resumeTooltip);
  setButton(revert_, buttons && lines_.revert, icons, undoIcon(colours), QStringLiteral("Revert"),
            QStringLiteral("Take back what this analysis added to the map"));
  setButton(dismiss_, buttons, icons, closeIcon(colours), QStringLiteral("Dismiss"), QStringLiteral("Dismiss"));
}

} // namespace corvane
