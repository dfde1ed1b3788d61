#include "ai/providers/ui/ai_error_panel.h"

#include "ai/providers/ui/diagnostics_icons.h"
#include "app/frame/buttons.h"
#include "app/frame/error_details_block.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

AiErrorPanel::AiErrorPanel(const QString& message, const QString& details, const QString& detailsKey, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ai-error-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(drawFailedMark, palette(), errorColor(palette())).pixmap(20, 20));
  icon->setAlignment(Qt::AlignTop);
  // A server's sentence may hold anything: it is shown as written, never as markup.
  QLabel* text = plainLabel(message);
  text->setObjectName(QStringLiteral("ai-error-message"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(icon);
  row->addWidget(text, 1);
  column->addLayout(row);

  if (details.isEmpty() || details == message) return;
  toggle_ = textButton(QStringLiteral("Show details"), detailsKey);
  connect(toggle_, &QPushButton::clicked, this, [this] { setDetailsShown(!detailsShown_); });
  column->addWidget(toggle_, 0, Qt::AlignLeft);
  details_ = new ErrorDetailsBlock(details);
  details_->hide();
  column->addWidget(details_);
}

void AiErrorPanel::setDetailsShown(bool shown) {
  if (!toggle_) return;
  detailsShown_ = shown;
  toggle_->setText(shown ? QStringLiteral("Hide details") : QStringLiteral("Show details"));
  details_->setVisible(shown);
}

} // namespace corvane
