/*
 * Lays out an icon beside a message and, when the details add something, a toggle button with a
 * hidden details block below. Clicks and outside callers both go through setDetailsShown, which
 * keeps the flag, the button's text and the block's visibility in step.
 */
#include "app/frame/error_message_panel.h"

#include "app/frame/buttons.h"
#include "app/frame/error_details_block.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

ErrorMessagePanel::ErrorMessagePanel(const std::function<void(QPainter&)>& drawIcon, const QString& message,
                                     const QString& details, const QString& detailsKey, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("ai-error-icon"));
  // The pixmap is coloured once from the palette at construction, so a later palette change does
  // not recolour it.
  icon->setPixmap(lineIcon(drawIcon, palette(), errorColor(palette())).pixmap(20, 20));
  icon->setAlignment(Qt::AlignTop);
  QLabel* text = plainLabel(message);
  text->setObjectName(QStringLiteral("ai-error-message"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(icon);
  row->addWidget(text, 1);
  column->addLayout(row);

  // Leaves toggle_ and details_ null together, so testing toggle_ alone is enough in
  // setDetailsShown.
  if (details.isEmpty() || details == message) return;
  toggle_ = textButton(QStringLiteral("Show details"), detailsKey);
  connect(toggle_, &QPushButton::clicked, this, [this] { setDetailsShown(!detailsShown_); });
  column->addWidget(toggle_, 0, Qt::AlignLeft);
  details_ = new ErrorDetailsBlock(details);
  // Matches the initial detailsShown_ of false; without it the block would appear along with the
  // panel.
  details_->hide();
  column->addWidget(details_);
}

void ErrorMessagePanel::setDetailsShown(bool shown) {
  // Without details the request is ignored and detailsShown() stays false.
  if (!toggle_) return;
  detailsShown_ = shown;
  toggle_->setText(shown ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
  details_->setVisible(shown);
}

} // namespace corvane
