/*
 * Shows reasoning text under a toggle, at full height and without scroll bars of its own.
 * `setReasoning` and `toggle` both end in `refresh`, which reads `isExpanded` and sets arrow and
 * visibility from it. The text widget works out its own height whenever its text or its width
 * changes.
 */
#include "ai/map/activity/ui/reasoning_view.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr double reasoningLineHeight = 1.35;

// Selectable plain text as tall as its lines at the width it gets, so the surrounding view
// scrolls instead of a box of its own.
class FittedPlainText : public QTextEdit {
 public:
  FittedPlainText() {
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
  }

  void setShownText(const QString& text) {
    // Unchanged text returns early, which keeps the reader's selection and saves a new layout.
    if (text == toPlainText()) return;
    setPlainText(text);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    // Proportional heights are percentages: 1.35 becomes 135. It is merged after the text is set,
    // so it covers every paragraph.
    spacing.setLineHeight(reasoningLineHeight * 100, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
    fitHeight();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QTextEdit::resizeEvent(event);
    // `fitHeight` changes the height and so causes another resize; reacting to width alone ends
    // that circle.
    if (event->size().width() != event->oldSize().width()) fitHeight();
  }

 private:
  void fitHeight() {
    // The text must wrap at the visible width before its height is read; rounding up keeps the
    // last line from being cut.
    document()->setTextWidth(viewport()->width());
    setFixedHeight(int(std::ceil(document()->size().height())) + frameWidth() * 2);
  }
};

} // namespace

ReasoningView::ReasoningView(const QString& reasoning, bool startsExpanded, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("reasoning-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  toggle_ = new QToolButton;
  toggle_->setObjectName(QStringLiteral("reasoning-toggle"));
  toggle_->setText(QStringLiteral("Reasoning"));
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle_->setAutoRaise(true);
  connect(toggle_, &QToolButton::clicked, this, &ReasoningView::toggle);
  column->addWidget(toggle_, 0, Qt::AlignLeft);
  auto* text = new FittedPlainText;
  text->setObjectName(QStringLiteral("reasoning-text"));
  text_ = text;
  column->addWidget(text_);
  setReasoning(reasoning, startsExpanded);
}

void ReasoningView::setReasoning(const QString& reasoning, bool startsExpanded) {
  startsExpanded_ = startsExpanded;
  // The cast holds because the constructor puts nothing but a `FittedPlainText` into `text_`.
  static_cast<FittedPlainText*>(text_)->setShownText(reasoning.trimmed());
  refresh();
}

void ReasoningView::toggle() {
  // Flips what is shown now, not the start value, and from here on the stored choice outranks
  // `startsExpanded_`.
  userExpanded_ = !isExpanded();
  refresh();
}

void ReasoningView::refresh() {
  const bool expanded = isExpanded();
  toggle_->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
  text_->setVisible(expanded);
}

} // namespace corvane
