/*
 * Shows the blocker's text beside an hourglass, and below it a stop button when the blocker brings
 * a stop action. The text is read once, so a changed blocker needs a new banner.
 */
#include "ai/providers/ui/ai_job_blocker_banner.h"

#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Two bulbs joined at the waist, with the caps at top and bottom.
void drawHourglass(QPainter& painter) {
  painter.drawLine(QPointF(6, 3), QPointF(18, 3));
  painter.drawLine(QPointF(6, 21), QPointF(18, 21));
  QPainterPath glass;
  // The left side runs from x = 7 in to the waist at (12, 12) and back out. The right side mirrors
  // it from x = 17, and its own moveTo keeps a line from joining the two.
  glass.moveTo(7, 3);
  glass.cubicTo(7, 9, 12, 10, 12, 12);
  glass.cubicTo(12, 14, 7, 15, 7, 21);
  glass.moveTo(17, 3);
  glass.cubicTo(17, 9, 12, 10, 12, 12);
  glass.cubicTo(12, 14, 17, 15, 17, 21);
  painter.drawPath(glass);
}

} // namespace

AiJobBlockerBanner::AiJobBlockerBanner(const AiJobBlocker& blocker, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ai-busy-notice"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(drawHourglass, palette()).pixmap(16, 16));
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QLabel(blocker.text);
  text->setWordWrap(true);
  text->setObjectName(QStringLiteral("ai-busy-text"));
  row->addWidget(icon);
  // The stretch gives the text all the spare width, and the icon keeps its own.
  row->addWidget(text, 1);
  column->addLayout(row);
  if (blocker.stopAction) {
    auto* stop = textButton(QStringLiteral("Stop analysis"), QStringLiteral("ai-busy-stop-analysis"));
    // Copied into the lambda because blocker is a reference that may not outlive the constructor.
    connect(stop, &QPushButton::clicked, this, [action = blocker.stopAction] { action(); });
    column->addWidget(stop, 0, Qt::AlignRight);
  }
}

} // namespace corvane
