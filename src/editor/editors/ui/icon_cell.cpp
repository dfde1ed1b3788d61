/*
 * Draws a checkable square button with a glyph over its caption and cross-fades its colours when
 * its state changes. The resting colours are derived from the palette plus the checked and enabled
 * flags; `from_` and `to_` hold the two ends of a fade, and painting asks for the mix of them at
 * the current moment. Toggling and enabling both lead to `lookChanged()`, while a palette change
 * skips the fade. The square is sized from the captions of all offered icons, so cells with the
 * same font come out equal.
 */
#include "editor/editors/ui/icon_cell.h"

#include "editor/editors/node_icons.h"
#include "editor/editors/ui/editor_pictures.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr double glyphSide = 22;
constexpr double glyphToCaption = 2;
// Between the caption box and the cell's edge on either side.
constexpr double captionInset = 2;

// Alpha is blended along with the colour, so a ring going from alpha 0 to 1 is half opaque at t =
// 0.5.
QColor mixed(const QColor& from, const QColor& to, double t) {
  const auto between = [t](double a, double b) { return a + (b - a) * t; };
  return QColor::fromRgbF(float(between(from.redF(), to.redF())), float(between(from.greenF(), to.greenF())),
                          float(between(from.blueF(), to.blueF())), float(between(from.alphaF(), to.alphaF())));
}

} // namespace

QFont IconCell::captionFont(const QFont& font) {
  QFont caption = font;
  caption.setPointSizeF(8);
  return caption;
}

// A widest caption of 60 gives 60 + 4 + 2 = 66; one of 40 would give 46, so the floor of 54
// applies.
int IconCell::sideFor(const QFont& font) {
  const QFontMetricsF metrics(captionFont(font));
  double widest = 0;
  for (const QString& name : offeredIcons()) widest = std::max(widest, metrics.horizontalAdvance(iconCaption(name)));
  // A pixel to spare on each side keeps rounding from cutting the widest one.
  return std::max(54, int(std::ceil(widest + 2 * captionInset + 2)));
}

QRectF IconCell::captionBox() const {
  const double captionHeight = QFontMetricsF(captionFont(font())).height();
  // Glyph, gap and caption are centred as one block: in a cell 66 high with a caption of 12 the
  // glyph starts at (66 - 36) / 2 = 15 and the caption at 39.
  const double glyphTop = (height() - (glyphSide + glyphToCaption + captionHeight)) / 2;
  return {captionInset, glyphTop + glyphSide + glyphToCaption, width() - 2 * captionInset, captionHeight};
}

IconCell::IconCell(QString name, QWidget* parent) : QAbstractButton(parent), name_(std::move(name)) {
  setObjectName(QStringLiteral("icon_cell_") + name_);
  setCheckable(true);
  setFixedSize(sizeHint());
  setToolTip(iconLabel(name_));
  setCursor(Qt::PointingHandCursor);
  from_ = to_ = stateLook();
  fade_.setDuration(fadeMs);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(this, &QAbstractButton::toggled, this, &IconCell::lookChanged);
}

IconCell::Look IconCell::stateLook() const {
  const QPalette& colors = palette();
  const QColor primary = colors.color(QPalette::Highlight);
  Look look{colors.color(QPalette::AlternateBase), Qt::transparent, colors.color(QPalette::WindowText)};
  // Checked is tested first, so a chosen cell keeps its fill and ring even when disabled.
  if (isChecked()) {
    look.fill = primary;
    look.fill.setAlphaF(0.22);
    look.border = primary;
  } else if (!isEnabled()) {
    look.fill = colors.color(QPalette::Window).darker(104);
    look.ink.setAlphaF(0.3);
  }
  return look;
}

IconCell::Look IconCell::shownLook() const {
  if (fade_.state() != QAbstractAnimation::Running) return to_;
  const double t = fade_.currentValue().toDouble();
  return {mixed(from_.fill, to_.fill, t), mixed(from_.border, to_.border, t), mixed(from_.ink, to_.ink, t)};
}

void IconCell::lookChanged() {
  const Look wanted = stateLook();
  if (wanted == to_) return;
  // A cell not on screen yet has nothing to fade from.
  from_ = isVisible() ? shownLook() : wanted;
  // The old `to_` had to be read by `shownLook()` first: an interrupted fade continues from the
  // mix on screen.
  to_ = wanted;
  // Starting a running animation does nothing, so it is stopped to begin again at 0.
  fade_.stop();
  if (isVisible()) fade_.start();
  update();
}

void IconCell::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) lookChanged();
  if (event->type() == QEvent::PaletteChange) {
    // A new theme applies at once.
    fade_.stop();
    // Both ends hold colours of the old palette, so both are taken anew.
    from_ = to_ = stateLook();
    update();
  }
}

void IconCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Look look = shownLook();
  painter.setPen(look.border.alpha() == 0 ? QPen(Qt::NoPen) : QPen(look.border, 2));
  painter.setBrush(look.fill);
  // Inset by 1 so that the ring, 2 wide and centred on the outline, is not cut at the widget's
  // edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

  const QRectF caption = captionBox();
  const QRectF glyphBox((width() - glyphSide) / 2, caption.top() - glyphToCaption - glyphSide, glyphSide, glyphSide);
  paintIconGlyph(painter, name_, glyphBox, look.ink, 11);
  const QFont captionInk = captionFont(font());
  painter.setFont(captionInk);
  painter.setPen(look.ink);
  painter.drawText(caption, Qt::AlignCenter,
                   QFontMetricsF(captionInk).elidedText(iconCaption(name_), Qt::ElideRight, caption.width()));
}

} // namespace corvane
