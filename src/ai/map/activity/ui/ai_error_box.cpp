#include "ai/map/activity/ui/ai_error_box.h"

#include "ai/map/activity/ui/activity_icons.h"
#include "ai/providers/failure_text.h"
#include "app/frame/buttons.h"
#include "app/frame/error_details_block.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

AiErrorBox::AiErrorBox(const Options& options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ai-error-box"));
  const FailureText failure = describeRuntimeError(options.errorText, options.endpoint, options.label);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("ai-error-icon"));
  icon->setPixmap(lineIcon(drawErrorMark, palette(), errorColor(palette())).pixmap(20, 20));
  icon->setAlignment(Qt::AlignTop);
  QLabel* message = plainLabel(failure.message);
  message->setObjectName(QStringLiteral("ai-error-message"));
  message->setWordWrap(true);
  message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(icon);
  row->addWidget(message, 1);
  column->addLayout(row);

  if (failure.detail.isEmpty() || failure.detail == failure.message) return;
  toggle_ = textButton(QStringLiteral("Show details"), options.detailsKey);
  connect(toggle_, &QPushButton::clicked, this, [this] { setDetailsShown(!detailsShown_); });
  column->addWidget(toggle_, 0, Qt::AlignLeft);
  details_ = new ErrorDetailsBlock(failure.detail);
  details_->hide();
  column->addWidget(details_);
}

void AiErrorBox::setDetailsShown(bool shown) {
  detailsShown_ = shown;
  toggle_->setText(shown ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
  details_->setVisible(shown);
}

} // namespace corvane
