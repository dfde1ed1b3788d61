/*
 * Builds a sheet of label and value rows once and then rewrites them from the shared progress
 * notifier. The constructor lays the rows out, and refresh() reads the notifier's current value
 * and decides which rows show. Three things lead to refresh(): the end of the constructor, the
 * notifier's change signal, and a one-second timer that keeps the times moving between changes.
 * The panel keeps no copy of the progress, so the notifier, held by reference, must outlive it.
 */
#include "articles/search/ui/embedding_progress_panel.h"

#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"
#include "app/log/time_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr int kLabelWidth = 90;

// Three rising bars.
void drawAnalytics(QPainter& painter) {
  painter.drawRect(QRectF(4, 13, 3, 7));
  painter.drawRect(QRectF(10.5, 8, 3, 12));
  painter.drawRect(QRectF(17, 4, 3, 16));
}

void drawClose(QPainter& painter) {
  painter.drawLine(QPointF(7, 7), QPointF(17, 17));
  painter.drawLine(QPointF(17, 7), QPointF(7, 17));
}

void drawStop(QPainter& painter) { painter.drawRect(QRectF(6, 6, 12, 12)); }

} // namespace

EmbeddingProgressPanel::EmbeddingProgressPanel(EmbeddingProgressNotifier& progress, std::function<void()> cancel,
                                               Clock clock, QWidget* parent)
    : QWidget(parent), progress_(progress), cancel_(std::move(cancel)), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("embedding-progress-panel"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(10);

  auto* title = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(drawAnalytics, palette()).pixmap(18, 18));
  title->addWidget(icon);
  auto* heading = new QLabel(QStringLiteral("Embedding progress"));
  setHeadingFont(heading, 1.15);
  title->addWidget(heading, 1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("embedding-progress-panel-close"));
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close"));
  close->setIcon(lineIcon(drawClose, palette()));
  connect(close, &QToolButton::clicked, this, &EmbeddingProgressPanel::closeRequested);
  title->addWidget(close);
  column->addLayout(title);

  // The grid lives in a widget of its own because addRow and showRow find it again through
  // rows_->layout(); both must run after this point.
  rows_ = new QWidget;
  auto* grid = new QGridLayout(rows_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnMinimumWidth(0, kLabelWidth);
  grid->setColumnStretch(1, 1);
  column->addWidget(rows_);
  // Rows appear in the order of these calls, since each one takes the next free grid row.
  phase_ = addRow(QStringLiteral("Phase"), "embedding-progress-phase");
  progressText_ = addRow(QStringLiteral("Progress"), "embedding-progress-progress");
  bar_ = new QProgressBar;
  bar_->setObjectName(QStringLiteral("embedding-progress-panel-bar"));
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  // The bar gets a row of its own under "Progress" with nothing in the label column, which is why
  // refresh() hides it directly and not through showRow.
  grid->addWidget(bar_, grid->rowCount(), 1);
  elapsed_ = addRow(QStringLiteral("Elapsed"), "embedding-progress-elapsed");
  remaining_ = addRow(QStringLiteral("Remaining"), "embedding-progress-remaining");
  status_ = addRow(QStringLiteral("Status"), "embedding-progress-status");
  error_ = addRow(QStringLiteral("Error"), "embedding-progress-error");
  error_->setStyleSheet(QStringLiteral("color: %1").arg(errorColor(palette()).name()));

  cancelButton_ = textButton(QStringLiteral("Cancel indexing"), QStringLiteral("embedding-progress-cancel"));
  cancelButton_->setIcon(lineIcon(drawStop, palette(), errorColor(palette())));
  cancelButton_->setStyleSheet(QStringLiteral("color: %1").arg(errorColor(palette()).name()));
  // The cancel callback may be empty, and calling an empty std::function would throw. The cancel
  // runs first, then the sheet asks to be closed.
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    if (cancel_) cancel_();
    emit closeRequested();
  });
  column->addWidget(cancelButton_, 0, Qt::AlignLeft);
  column->addStretch(1);

  ticker_ = new QTimer(this);
  ticker_->setObjectName(QStringLiteral("embedding-progress-panel-ticker"));
  ticker_->setInterval(std::chrono::seconds(1));
  connect(ticker_, &QTimer::timeout, this, &EmbeddingProgressPanel::refresh);
  connect(&progress_, &EmbeddingProgressNotifier::changed, this, &EmbeddingProgressPanel::refresh);
  // Fills the rows at once, so that a panel opened in the middle of a task does not stay blank
  // until the next change.
  refresh();
}

QLabel* EmbeddingProgressPanel::addRow(const QString& label, const char* objectName) {
  auto* grid = static_cast<QGridLayout*>(rows_->layout());
  // rowCount() is one past the last row in the grid, so the name and the value land together in a
  // new row.
  const int row = grid->rowCount();
  auto* name = new QLabel(label);
  name->setFixedWidth(kLabelWidth);
  name->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("-label"));
  auto* value = new QLabel;
  value->setObjectName(QString::fromLatin1(objectName));
  value->setWordWrap(false);
  grid->addWidget(name, row, 0);
  grid->addWidget(value, row, 1);
  return value;
}

// Hides or shows a value together with its label. The label is not stored anywhere: it is found as
// the item in column 0 of the value's grid row, so `value` must be a label that addRow placed.
void EmbeddingProgressPanel::showRow(QLabel* value, bool shown) {
  auto* grid = static_cast<QGridLayout*>(rows_->layout());
  const int index = grid->indexOf(value);
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  if (QLayoutItem* label = grid->itemAtPosition(row, 0)) label->widget()->setVisible(shown);
  value->setVisible(shown);
}

void EmbeddingProgressPanel::refresh() {
  const EmbeddingProgress& value = progress_.value();
  // The clock is read once, so elapsed and remaining time are worked out for the same moment.
  const QDateTime now = clock_();
  phase_->setText(phaseLabel(value.phase));

  // With no total there is nothing to count against; this check also keeps the division below from
  // dividing by zero.
  const bool counted = value.total > 0;
  showRow(progressText_, counted);
  bar_->setVisible(counted);
  if (counted) {
    // 100.0 makes the division a floating one before rounding: 2 of 3 nodes gives 66.67 and shows
    // as "2/3 nodes (67%)".
    progressText_->setText(QString::number(value.done) + u'/' + QString::number(value.total) + QStringLiteral(" nodes (") +
                           QString::number(std::lround(100.0 * value.done / value.total)) + QStringLiteral("%)"));
    bar_->setRange(0, value.total);
    // The bar's value is held within its range, while the text above shows the count as reported.
    bar_->setValue(std::clamp(value.done, 0, value.total));
  }

  showRow(elapsed_, bool(value.startedAt));
  // A clock that reads earlier than the start would give a negative span, so the elapsed time is
  // held at zero or more.
  if (value.startedAt)
    elapsed_->setText(formatDurationHms(std::chrono::milliseconds(std::max<qint64>(0, value.startedAt->msecsTo(now)))));
  const auto left = remainingEstimate(value, now);
  showRow(remaining_, bool(left));
  if (left) remaining_->setText(u'~' + formatDurationHms(*left) + QStringLiteral(" left"));
  showRow(status_, bool(value.message));
  status_->setText(value.message.value_or(QString()));
  showRow(error_, bool(value.error));
  error_->setText(value.error.value_or(QString()));
  cancelButton_->setVisible(value.active);

  // Starting a running timer begins its second anew, so frequent changes could put off the tick
  // again and again; hence the isActive() check. Ticking needs both a start time and a working
  // task, and stops as soon as either is missing.
  if (value.startedAt && value.working() && !ticker_->isActive()) ticker_->start();
  if (!(value.startedAt && value.working())) ticker_->stop();
}

} // namespace corvane
