/*
 * Lays out a wrapping text that takes the row's free width, with an optional button at its right.
 */
#include "articles/ui/find_papers_message.h"

#include "app/frame/buttons.h"
#include "app/frame/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace corvane {

FindPapersMessage::FindPapersMessage(const QString& text, std::function<void()> retry, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("find_papers_message"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(12);
  label_ = plainLabel(text, this);
  label_->setWordWrap(true);
  row->addWidget(label_, 1);
  // Without a callback no button is made and retryButton() stays null.
  if (retry) {
    retry_ = textButton(QStringLiteral("Retry"), QStringLiteral("find_papers_retry"));
    // With `this` as context, the connection ends when the message is destroyed.
    connect(retry_, &QPushButton::clicked, this, std::move(retry));
    row->addWidget(retry_, 0, Qt::AlignTop);
  }
}

} // namespace corvane
