/*
 * Builds the strip that asks whether a reply may replace a note, and lays it out in one row or
 * stacked as its width changes; a button click only runs the matching callback, so hiding the
 * strip is left to the owner.
 */
#include "ai/map/ui/replace_note_confirm.h"

#include "app/frame/buttons.h"
#include "app/frame/plain_text.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace corvane {

ReplaceNoteConfirm::ReplaceNoteConfirm(std::function<void()> keep, std::function<void()> replace, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("node-research-replace-confirm"));
  text_ = plainLabel(QStringLiteral("Replace existing note with this AI response?"));
  text_->setWordWrap(true);
  auto* keepButton = textButton(QStringLiteral("Keep existing"), QStringLiteral("node-research-keep-existing-button"));
  auto* replaceButton = filledButton(QStringLiteral("Replace note"), QStringLiteral("node-research-replace-note-button"));
  connect(keepButton, &QPushButton::clicked, this, [keep] { keep(); });
  connect(replaceButton, &QPushButton::clicked, this, [replace] { replace(); });
  buttons_ = new QWidget;
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addStretch(1);
  row->addWidget(keepButton);
  row->addWidget(replaceButton);
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(8);
  layout_->addWidget(text_, 1);
  layout_->addWidget(buttons_);
}

void ReplaceNoteConfirm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width() >= oneRowMinimumWidth);
}

void ReplaceNoteConfirm::arrange(bool oneRow) {
  // Only a change of side at 420 px touches the layout: going from 500 to 430 does nothing, from
  // 430 to 419 stacks. The constructor builds the one-row form, which matches the initial oneRow_.
  if (oneRow == oneRow_) return;
  oneRow_ = oneRow;
  layout_->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // Stretch works along the layout's direction, so in a column it would pull the text taller
  // instead of wider.
  layout_->setStretchFactor(text_, oneRow ? 1 : 0);
}

} // namespace corvane
