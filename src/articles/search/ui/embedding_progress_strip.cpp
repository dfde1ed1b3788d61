/*
 * Shows the shared embedding progress in one line, with a bar below it while nodes are being
 * counted. refresh() redraws everything from the notifier's current value, choosing icon and
 * colour through showPhaseIcon. It is called when the notifier changes, when the palette changes,
 * and once a second while a time estimate exists. The close button does not end anything itself:
 * it passes a stop request to the notifier, and the strip changes when the notifier next reports.
 * The notifier is held by reference and must outlive the strip.
 */
#include "articles/search/ui/embedding_progress_strip.h"

#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/line_icon.h"
#include "app/log/time_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

void drawErrorOutline(QPainter& painter) {
  painter.drawEllipse(QRectF(3, 3, 18, 18));
  painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
  painter.drawPoint(QPointF(12, 16.5));
}

void drawCancelMark(QPainter& painter) {
  painter.drawEllipse(QRectF(3, 3, 18, 18));
  painter.drawLine(QPointF(9, 9), QPointF(15, 15));
  painter.drawLine(QPointF(15, 9), QPointF(9, 15));
}

// Two arrows chasing each other round a circle.
void drawSync(QPainter& painter) {
  // Two arcs of 150 degrees, from 20 to 170 and from 200 to 350, leave gaps of 30 degrees between
  // them; the four short lines below draw the arrowheads near those gaps.
  QPainterPath arcs;
  arcs.arcMoveTo(QRectF(4, 4, 16, 16), 20);
  arcs.arcTo(QRectF(4, 4, 16, 16), 20, 150);
  arcs.arcMoveTo(QRectF(4, 4, 16, 16), 200);
  arcs.arcTo(QRectF(4, 4, 16, 16), 200, 150);
  painter.drawPath(arcs);
  painter.drawLine(QPointF(5.2, 9.2), QPointF(4.5, 5.5));
  painter.drawLine(QPointF(5.2, 9.2), QPointF(8.8, 8.6));
  painter.drawLine(QPointF(18.8, 14.8), QPointF(19.5, 18.5));
  painter.drawLine(QPointF(18.8, 14.8), QPointF(15.2, 15.4));
}

void drawClose(QPainter& painter) {
  painter.drawLine(QPointF(7, 7), QPointF(17, 17));
  painter.drawLine(QPointF(17, 7), QPointF(7, 17));
}

// Lightness runs from 0 to 255, so 128 splits the range in half.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

} // namespace

EmbeddingProgressStrip::EmbeddingProgressStrip(EmbeddingProgressNotifier& progress, Clock clock, QWidget* parent)
    : QWidget(parent), progress_(progress), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("embedding-progress-strip"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("embedding-progress-icon"));
  row->addWidget(icon_);
  text_ = new ClampedText(1);
  text_->setObjectName(QStringLiteral("embedding-progress-text"));
  row->addWidget(text_, 1, Qt::AlignVCenter);
  remaining_ = new QLabel;
  remaining_->setObjectName(QStringLiteral("embedding-progress-remaining"));
  row->addWidget(remaining_);
  close_ = new QToolButton;
  close_->setObjectName(QStringLiteral("embedding-progress-close"));
  close_->setAutoRaise(true);
  close_->setToolTip(QStringLiteral("Stop indexing"));
  close_->setIconSize(QSize(14, 14));
  connect(close_, &QToolButton::clicked, this, [this] { progress_.requestStop(); });
  row->addWidget(close_);
  column->addLayout(row);

  counts_ = new QWidget;
  auto* countRow = new QHBoxLayout(counts_);
  // The left margin of 24 is the icon's 16 pixels plus the row spacing of 8, so the bar starts
  // below the text and not below the icon.
  countRow->setContentsMargins(24, 0, 0, 0);
  countRow->setSpacing(8);
  bar_ = new QProgressBar;
  bar_->setObjectName(QStringLiteral("embedding-progress-bar"));
  bar_->setTextVisible(false);
  bar_->setFixedHeight(4);
  countRow->addWidget(bar_, 1);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("embedding-progress-count"));
  countRow->addWidget(count_);
  column->addWidget(counts_);

  ticker_ = new QTimer(this);
  ticker_->setObjectName(QStringLiteral("embedding-progress-ticker"));
  ticker_->setInterval(std::chrono::seconds(1));
  connect(ticker_, &QTimer::timeout, this, &EmbeddingProgressStrip::refresh);
  connect(&progress_, &EmbeddingProgressNotifier::changed, this, &EmbeddingProgressStrip::refresh);
  // Does the first drawing: a null event skips the base class and the event type check, then sets
  // the close icon and calls refresh(). It has to come last, because refresh() uses the widgets
  // and the timer created above.
  changeEvent(nullptr);
}

void EmbeddingProgressStrip::refresh() {
  const EmbeddingProgress& value = progress_.value();
  showPhaseIcon(value.phase);
  // An error phase shows its error text, or plain "Error" when that is absent or empty, so the
  // line is not blank. In other phases the message is shown, and a missing one clears the text.
  if (value.phase == EmbeddingTaskPhase::error)
    text_->setText(value.error && !value.error->isEmpty() ? *value.error : QStringLiteral("Error"));
  else
    text_->setText(value.message.value_or(QString()));

  // The estimate alone drives the timer here: without one there is no text that changes by itself,
  // so the ticking stops.
  const auto left = remainingEstimate(value, clock_());
  remaining_->setVisible(bool(left));
  if (left) remaining_->setText(u'~' + formatDurationHms(*left) + QStringLiteral(" left"));
  // The isActive() check leaves a running second undisturbed; restarting it on each change could
  // delay the tick indefinitely.
  if (left && !ticker_->isActive()) ticker_->start();
  if (!left) ticker_->stop();

  close_->setVisible(value.active);

  // The bar needs a working task as well as a total, so it disappears once the work ends even if
  // the counts remain. The total above zero also protects the percentage from a division by zero.
  const bool counted = value.working() && value.total > 0;
  counts_->setVisible(counted);
  if (counted) {
    bar_->setRange(0, value.total);
    bar_->setValue(std::clamp(value.done, 0, value.total));
    // Multiplying by 100.0 first avoids integer division: 1 of 8 nodes is 12.5, which lround takes
    // to 13.
    count_->setText(QString::number(value.done) + u'/' + QString::number(value.total) + QStringLiteral(" nodes · ") +
                    QString::number(std::lround(100.0 * value.done / value.total)) + u'%');
  }
}

void EmbeddingProgressStrip::showPhaseIcon(EmbeddingTaskPhase phase) {
  const QPalette& colours = palette();
  // These three starting values are the picture for phases without a case of their own, which
  // reach `default` unchanged.
  void (*draw)(QPainter&) = drawSync;
  QColor tint = colours.color(QPalette::Highlight);
  QString kind = QStringLiteral("sync");
  switch (phase) {
    case EmbeddingTaskPhase::error:
      draw = drawErrorOutline;
      tint = errorColor(colours);
      kind = QStringLiteral("error");
      break;
    case EmbeddingTaskPhase::done:
      draw = drawCheckCircle;
      // The done colour is a fixed pair, a light green on dark windows and a dark green on light
      // ones, so it stands out from either background.
      tint = isDark(colours) ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32);
      kind = QStringLiteral("done");
      break;
    case EmbeddingTaskPhase::canceled:
      draw = drawCancelMark;
      tint = colours.color(QPalette::PlaceholderText);
      kind = QStringLiteral("canceled");
      break;
    default:
      break;
  }
  icon_->setPixmap(lineIcon(draw, colours, tint).pixmap(16, 16));
  // Which picture shows, for tests and screen readers.
  icon_->setAccessibleName(kind);
  // The other branch is needed too: it sets the normal text colour again after an error, which
  // would otherwise stay tinted.
  if (phase == EmbeddingTaskPhase::error) text_->setColor(tint);
  else text_->setColor(colours.color(QPalette::WindowText));
}

void EmbeddingProgressStrip::changeEvent(QEvent* event) {
  if (event) QWidget::changeEvent(event);
  // Events other than a palette change end here. The icons are pixmaps painted in palette colours,
  // so they keep the old colours until they are drawn again.
  if (event && event->type() != QEvent::PaletteChange) return;
  close_->setIcon(lineIcon(drawClose, palette()));
  refresh();
}

} // namespace corvane
