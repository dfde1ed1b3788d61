/*
 * Draws a rounded chip that names the held branch and offers to cancel it. The chip keeps no state
 * of its own about what is held: Cancel clears the shared clipboard, whose changed signal runs
 * refresh, and refresh hides the chip or fills it again. The text label shortens itself to the
 * width the layout gives it.
 */
#include "editor/actions/ui/clipboard_chip.h"

#include "editor/actions/editor_clipboard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace corvane {

// Shows as much of its text as fits, ending in an ellipsis when the rest does not. The text quotes
// the node's title, so it is never read as markup.
class ClipboardChipText : public QLabel {
 public:
  ClipboardChipText() { setTextFormat(Qt::PlainText); }
  // Keeps the full text apart from the shown one, so a chip that is widened again can show more of
  // it.
  void setFullText(const QString& text) {
    full_ = text;
    updateGeometry();
    elide();
  }
  // Measured from the full text. The base hint would follow the shortened text, and the label
  // would never ask for its room back.
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()}; }
  // A zero minimum width lets the layout squeeze the label; otherwise the text would force the
  // chip to stay wide.
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    elide();
  }

 private:
  void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }

  QString full_;
};

namespace {

constexpr int kIconSize = 16;

// Two overlapping sheets for a copy, open scissors for a cut, on a 16 px grid.
QPixmap modeIcon(ClipboardMode mode, const QColor& color, qreal pixelRatio) {
  // At a pixel ratio of 2 this is 32 by 32 device pixels, still drawn in 16 by 16 coordinates, so
  // the lines stay sharp.
  QPixmap pixmap(QSize(kIconSize, kIconSize) * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (mode == ClipboardMode::copy) {
    p.drawRoundedRect(QRectF(5.5, 5.5, 8, 9), 1.5, 1.5);
    p.drawPolyline(
        QPolygonF({QPointF(3.5, 11), QPointF(2.5, 11), QPointF(2.5, 2.5), QPointF(10, 2.5), QPointF(10, 3.5)}));
  } else {
    p.drawEllipse(QPointF(4.5, 12), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12), 2.3, 2.3);
    p.drawLine(QPointF(6.2, 10.3), QPointF(12.5, 2));
    p.drawLine(QPointF(9.8, 10.3), QPointF(3.5, 2));
  }
  return pixmap;
}

} // namespace

ClipboardChip::ClipboardChip(EditorClipboard& clipboard, bool insideMap, QWidget* parent)
    : QWidget(parent), clipboard_(clipboard), insideMap_(insideMap), icon_(new QLabel), label_(new ClipboardChipText) {
  setObjectName(QStringLiteral("clipboard_chip"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 8, 6);
  icon_->setFixedSize(kIconSize, kIconSize);
  row->addWidget(icon_);
  label_->setObjectName(QStringLiteral("clipboard_chip_text"));
  row->addWidget(label_, 1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("clipboard_chip_cancel"));
  cancel->setFlat(true);
  row->addWidget(cancel);
  cancel_ = cancel;
  connect(cancel, &QPushButton::clicked, this, [this] { clipboard_.clearHeldValue(); });
  connect(&clipboard_, &EditorClipboard::changed, this, &ClipboardChip::refresh);
  // The clipboard may already hold a branch when the chip is created, and no signal would announce
  // it.
  refresh();
}

void ClipboardChip::refresh() {
  const auto& held = clipboard_.heldValue();
  setVisible(held.has_value());
  if (!held) return;
  const bool cut = held->mode == ClipboardMode::cut;
  // For a cut node titled Plan inside a map, this reads: Cut "Plan" — select a node and press
  // Paste.
  text_ = (cut ? QStringLiteral("Cut") : QStringLiteral("Copied")) + QStringLiteral(" \"") + held->title +
          QStringLiteral("\" \u2014 ") +
          (insideMap_ ? QStringLiteral("select a node and press Paste")
                      : QStringLiteral("open a map, select a node and press Paste"));
  icon_->setPixmap(modeIcon(held->mode, label_->palette().color(QPalette::WindowText), devicePixelRatioF()));
  label_->setFullText(text_);
}

// The width at which nothing is shortened. With a spacing of 6, a label of 200 and a button of 60,
// it is 16 + 16 + 6 + 200 + 6 + 60 + 8 = 312.
int ClipboardChip::oneLineWidth() const {
  const QMargins margins = layout()->contentsMargins();
  return margins.left() + kIconSize + layout()->spacing() + label_->sizeHint().width() + layout()->spacing() +
         cancel_->sizeHint().width() + margins.right();
}

void ClipboardChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Inset by half a pixel, so the one-pixel outline, centred on the path, falls wholly inside the
  // widget and is not clipped.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  painter.fillPath(shape, palette().color(QPalette::ToolTipBase));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawPath(shape);
}

} // namespace corvane
