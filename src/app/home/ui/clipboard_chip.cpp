/*
 * Shows the held branch as a sentence beside a Cancel button and follows the clipboard through its
 * signal. Cancel just clears the clipboard; the chip hides when the signal that follows reaches
 * refresh. The clipboard is kept by reference and has to outlive the chip's use of it.
 */
#include "app/home/ui/clipboard_chip.h"

#include "app/home/editor_clipboard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace corvane {

ClipboardChip::ClipboardChip(EditorClipboard& clipboard, bool insideMap, QWidget* parent)
    : QWidget(parent), clipboard_(clipboard), insideMap_(insideMap), label_(new QLabel), cancel_(nullptr) {
  setObjectName(QStringLiteral("clipboard_chip"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 8, 6);
  label_->setObjectName(QStringLiteral("clipboard_chip_text"));
  label_->setWordWrap(true);
  row->addWidget(label_, 1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("clipboard_chip_cancel"));
  cancel->setFlat(true);
  row->addWidget(cancel);
  cancel_ = cancel;
  connect(cancel, &QPushButton::clicked, this, [this] { clipboard_.clearHeldValue(); });
  connect(&clipboard_, &EditorClipboard::changed, this, &ClipboardChip::refresh);
  // The signal tells of later changes only, so a branch held before the chip existed is picked up
  // here.
  refresh();
}

void ClipboardChip::refresh() {
  const auto& held = clipboard_.heldValue();
  setVisible(held.has_value());
  if (!held) return;
  label_->setText((held->cut ? QStringLiteral("Cut") : QStringLiteral("Copied")) + QStringLiteral(" \"") + held->title +
                  QStringLiteral("\" \u2014 ") +
                  (insideMap_ ? QStringLiteral("select a node and press Paste")
                              : QStringLiteral("open a map, select a node and press Paste")));
}

int ClipboardChip::oneLineWidth() const {
  const QMargins margins = layout()->contentsMargins();
  // With a text of 200 pixels, a spacing of 6 and a button of 60 this gives 16 + 200 + 2 + 6 + 60
  // + 8 = 292; the 2 is slack for the text.
  return margins.left() + label_->fontMetrics().horizontalAdvance(label_->text()) + 2 + layout()->spacing() +
         cancel_->sizeHint().width() + margins.right();
}

void ClipboardChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
  // widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  painter.fillPath(shape, palette().color(QPalette::ToolTipBase));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawPath(shape);
}

} // namespace corvane
