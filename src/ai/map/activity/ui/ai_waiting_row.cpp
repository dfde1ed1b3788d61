/*
 * Builds the row shown while a request runs and keeps it in step with time and width. The elapsed
 * label drives the row: each change of its time reaches `showElapsed`, which shows or hides the
 * nudge. Width changes go through `arrange`, which moves the same two widgets between two rows
 * rather than making new ones.
 */
#include "ai/map/activity/ui/ai_waiting_row.h"

#include "ai/map/activity/ui/model_activity_elapsed.h"
#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel* secondaryLabel(const QString& text, const QString& key) {
  QLabel* label = plainLabel(text);
  label->setObjectName(key);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  return label;
}

} // namespace

// The caller's milliseconds convert exactly: 9,999 ms is 9,999,000 µs and not yet due, 10,000 ms
// is 10,000,000 µs and due.
bool slowReplyNudgeDue(std::chrono::microseconds elapsed) { return elapsed > std::chrono::microseconds(9'999'999); }

AiWaitingRow::AiWaitingRow(Options options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ai-waiting-row"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(4);
  topRow_ = new QHBoxLayout;
  topRow_->setSpacing(10);
  bottomRow_ = new QHBoxLayout;
  bottomRow_->setSpacing(10);
  column->addLayout(topRow_);
  column->addLayout(bottomRow_);

  auto* spinner = new ProgressCircle(16);
  spinner->setObjectName(QStringLiteral("ai-waiting-spinner"));
  // One line that gives way to the time and the button; the whole text stays in the tooltip.
  auto* status = new ClampedText(1);
  status->setObjectName(QStringLiteral("ai-status"));
  status->setText(options.status);
  status->setToolTip(plainToolTip(options.status));
  topRow_->addWidget(spinner, 0, Qt::AlignVCenter);
  topRow_->addWidget(status, 1, Qt::AlignVCenter);

  elapsed_ = new ModelActivityElapsed(options.start, options.clock);
  elapsed_->setObjectName(QStringLiteral("ai-elapsed"));
  connect(elapsed_, &ModelActivityElapsed::elapsedChanged, this, &AiWaitingRow::showElapsed);
  stop_ = textButton(QStringLiteral("Stop"), QStringLiteral("ai-stop-button"));
  stop_->setToolTip(QStringLiteral("Stop generating"));
  connect(stop_, &QPushButton::clicked, this, [stop = std::move(options.stop)] {
    if (stop) stop();
  });

  // Both numbers must be given, and a first attempt shows no note.
  if (options.attempt && options.attempts && *options.attempt > 1) {
    column->addWidget(secondaryLabel(QStringLiteral("Reply was not usable \u2014 retrying (attempt %1 of %2)\u2026")
                                         .arg(*options.attempt)
                                         .arg(*options.attempts),
                                     QStringLiteral("ai-attempt-note")));
  }

  nudge_ = new QWidget;
  nudge_->setObjectName(QStringLiteral("ai-slow-nudge-row"));
  auto* nudgeRow = new QHBoxLayout(nudge_);
  nudgeRow->setContentsMargins(0, 0, 0, 0);
  nudgeRow->addWidget(secondaryLabel(QStringLiteral("Still nothing from the server."), QStringLiteral("ai-slow-nudge")), 1);
  if (options.diagnostics) {
    auto* diagnostics = textButton(QStringLiteral("Run diagnostics"), QStringLiteral("ai-slow-diagnostics-button"));
    connect(diagnostics, &QPushButton::clicked, this, [run = std::move(options.diagnostics)] { run(); });
    nudgeRow->addWidget(diagnostics);
  }
  // Hidden explicitly, so that showing the row does not show it too; `showElapsed` decides from
  // then on.
  nudge_->hide();
  column->addWidget(nudge_);

  // Places the time and the button for the first time; the first resize corrects the guess of a
  // wide row.
  arrange(true);
}

// Does nothing before the elapsed label was first shown, since its ticker is made then.
void AiWaitingRow::tick() { elapsed_->tick(); }

void AiWaitingRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width() >= oneRowMinimumWidth);
}

void AiWaitingRow::arrange(bool oneRow) {
  // `oneRow_` starts out true, so the flag alone would stop the constructor's call; the missing
  // parent tells that nothing has been placed yet.
  if (oneRow == oneRow_ && elapsed_->parentWidget()) return;
  oneRow_ = oneRow;
  QHBoxLayout* row = oneRow ? topRow_ : bottomRow_;
  if (!oneRow) bottomRow_->addStretch(1);
  // Adding a widget to one row takes it out of the other, so when the row widens again only the
  // stretch is left in `bottomRow_`.
  row->addWidget(elapsed_, 0, Qt::AlignVCenter);
  row->addWidget(stop_, 0, Qt::AlignVCenter);
  if (oneRow) {
    // Drop the stretch that pushed the time to the far end of the second row.
    while (QLayoutItem* item = bottomRow_->takeAt(0)) delete item;
  }
}

void AiWaitingRow::showElapsed(std::chrono::milliseconds elapsed) {
  nudge_->setVisible(slowReplyNudgeDue(elapsed));
}

} // namespace corvane
