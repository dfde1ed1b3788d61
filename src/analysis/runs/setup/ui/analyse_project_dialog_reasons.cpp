/*
 * Shows the reasons as a column of rows, with a slot for one banner beneath them. `setValues`
 * stores a changed list before calling `buildRows`, which reads only the stored copy, and then
 * passes the slot a key and a way to make the banner. `changeEvent` also leads to `buildRows`, so
 * the rows can be made again at any time from `reasons_` without the caller.
 */
#include "analysis/runs/setup/ui/analyse_project_dialog_reasons.h"

#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/buttons.h"
#include "app/frame/keyed_widget_slot.h"
#include "app/frame/line_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A circle struck through: the way is blocked.
void drawBlocked(QPainter& painter) {
  painter.drawEllipse(QRectF(3.5, 3.5, 17, 17));
  painter.drawLine(QPointF(6.5, 17.5), QPointF(17.5, 6.5));
}

} // namespace

AnalyseProjectDialogReasons::AnalyseProjectDialogReasons(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ca_blocked_reason"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  rows_ = new QWidget;
  auto* rows = new QVBoxLayout(rows_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  column->addWidget(rows_);
  bannerHolder_ = new QVBoxLayout;
  bannerHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bannerHolder_);
  banner_ = std::make_unique<KeyedWidgetSlot>(bannerHolder_);
}

// Defined here because the header only declares `KeyedWidgetSlot`, and the `unique_ptr` needs the
// complete type to delete it.
AnalyseProjectDialogReasons::~AnalyseProjectDialogReasons() = default;

void AnalyseProjectDialogReasons::setValues(const QStringList& reasons, const std::optional<AiJobBlocker>& blocker) {
  if (reasons != reasons_) {
    reasons_ = reasons;
    buildRows();
  }
  // Set on every call, since a list that goes from empty to empty skips `buildRows` but must still
  // leave the rows hidden.
  rows_->setVisible(!reasons_.isEmpty());
  // The banner's stop action belongs to the job it names: a new job brings a new banner.
  const QString key = blocker ? blocker->text + (blocker->stopAction ? QStringLiteral("|stop") : QString()) : QString();
  // A blocker "Busy" with a stop action gives the key "Busy|stop", without one "Busy". The lambda
  // refers to the parameter and dereferences it, so it may run only during this call and only when
  // there is a blocker.
  banner_->show(key, [&blocker] { return new AiJobBlockerBanner(*blocker); });
}

void AnalyseProjectDialogReasons::buildRows() {
  auto* layout = static_cast<QVBoxLayout*>(rows_->layout());
  // `takeAt` only detaches the layout item. The row widget is a separate object and is deleted
  // with it, taking its icon and text along.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QColor tone = errorColor(palette());
  // Drawn once per rebuild and shared by all the rows.
  const QPixmap mark = lineIcon(drawBlocked, palette(), tone).pixmap(18, 18);
  for (const QString& reason : reasons_) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("ca_blocked_reason_row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("ca_blocked_icon"));
    icon->setPixmap(mark);
    icon->setFixedSize(18, 18);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(new ToneLabel(reason, QStringLiteral("ca_blocked_reason_text")), 1);
    layout->addWidget(row);
  }
}

void AnalyseProjectDialogReasons::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The marks are drawn in the palette's error colour: a theme change draws them again.
  if (event->type() == QEvent::PaletteChange && !reasons_.isEmpty()) buildRows();
}

} // namespace corvane
