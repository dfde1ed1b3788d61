/*
 * Provides the shared pieces of the database screens: painted glyphs, tone colours, notice boxes,
 * styled labels and buttons, a scrolling column and a wrapper that catches an action's failure.
 * GlyphIcon draws through paintGlyph() both as a widget and as a button icon. toneColor() picks a
 * light or dark variant from the palette, and the notice boxes, error labels and destructive
 * buttons take their colours from it. The factories return widgets without a parent, which the
 * caller must place in a layout or otherwise own.
 */
#include "storage/store/ui/screen_parts.h"

#include "app/frame/plain_text.h"
#include "app/log/log.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Judges the theme by its window colour, at the middle of the 0 to 255 lightness range.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

// Uses the painter's current pen for the shackle and its colour for the body, so the caller must
// set the pen first. In a 100 by 100 square the shackle's sides run from y 44, the top of the
// body, up to y 35, where the arc begins.
void drawLockBody(QPainter& p, const QRectF& r) {
  const QRectF body(r.left() + r.width() * 0.18, r.top() + r.height() * 0.44, r.width() * 0.64, r.height() * 0.48);
  QPainterPath shackle;
  const QRectF arc(r.left() + r.width() * 0.3, r.top() + r.height() * 0.1, r.width() * 0.4, r.height() * 0.5);
  shackle.moveTo(arc.left(), body.top());
  shackle.lineTo(arc.left(), arc.center().y());
  // Angles count anticlockwise from three o'clock: this starts at the left end and sweeps
  // clockwise over the top to the right.
  shackle.arcTo(arc, 180, -180);
  shackle.lineTo(arc.right(), body.top());
  p.setBrush(Qt::NoBrush);
  p.drawPath(shackle);
  p.setBrush(p.pen().color());
  p.drawRoundedRect(body, r.width() * 0.08, r.width() * 0.08);
}

// Leaves its font and pen set on the painter, so it comes last in the glyphs that use it.
void drawMark(QPainter& p, const QRectF& r, const QString& mark, const QColor& on) {
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(int(r.height() * 0.62));
  p.setFont(font);
  p.setPen(on);
  p.drawText(r, Qt::AlignCenter, mark);
}

// Draws in fractions of the rectangle, so one description serves every size. The stroke is an
// eleventh of the width but at least 1.5: 2 at a width of 22, and 1.5 at 16.
void paintGlyph(QPainter& p, Glyph glyph, const QColor& color, const QRectF& r) {
  p.setRenderHint(QPainter::Antialiasing);
  const qreal stroke = std::max(1.5, r.width() / 11);
  p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The colour for marks on top of a filled shape. The dark theme's warning colour has a lightness
  // of 166 and gets a dark mark; the light theme's has 89 and gets a white one.
  const QColor on = color.lightness() > 150 ? QColor(0x20, 0x20, 0x20) : Qt::white;
  switch (glyph) {
    case Glyph::lock:
      drawLockBody(p, r);
      p.setPen(QPen(on, stroke));
      // The keyhole, a dot as wide as the pen, in the contrasting colour so that it shows on the
      // filled body.
      p.drawPoint(QPointF(r.center().x(), r.top() + r.height() * 0.66));
      break;
    case Glyph::lockReset: {
      drawLockBody(p, r.adjusted(r.width() * 0.1, 0, 0, 0));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(color, stroke));
      const QRectF arc(r.left(), r.top() + r.height() * 0.3, r.width() * 0.5, r.height() * 0.5);
      // drawArc counts in sixteenths of a degree: from the top, 220 degrees anticlockwise, ending
      // at the lower right.
      p.drawArc(arc, 90 * 16, 220 * 16);
      break;
    }
    case Glyph::info:
    case Glyph::error:
    case Glyph::check: {
      p.setBrush(color);
      p.setPen(Qt::NoPen);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      if (glyph == Glyph::check) {
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
        tick.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.36);
        // Without clearing the brush, the open tick would be filled as a triangle. The pen must be
        // set again too, as the disc was drawn with none.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(on, stroke * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
      } else {
        drawMark(p, r, glyph == Glyph::info ? QStringLiteral("i") : QStringLiteral("!"), on);
      }
      break;
    }
    case Glyph::warning: {
      QPainterPath triangle;
      triangle.moveTo(r.center().x(), r.top() + r.height() * 0.06);
      triangle.lineTo(r.right() - r.width() * 0.02, r.bottom() - r.height() * 0.08);
      triangle.lineTo(r.left() + r.width() * 0.02, r.bottom() - r.height() * 0.08);
      triangle.closeSubpath();
      p.setBrush(color);
      p.drawPath(triangle);
      // Lowering the top edge by 16% moves the centred mark down by 8%, into the wider part of the
      // triangle, and makes it smaller.
      drawMark(p, r.adjusted(0, r.height() * 0.16, 0, 0), QStringLiteral("!"), on);
      break;
    }
    case Glyph::shield: {
      QPainterPath shield;
      shield.moveTo(r.center().x(), r.top() + r.height() * 0.06);
      shield.lineTo(r.right() - r.width() * 0.12, r.top() + r.height() * 0.2);
      shield.cubicTo(r.right() - r.width() * 0.12, r.top() + r.height() * 0.62, r.center().x() + r.width() * 0.1,
                     r.bottom() - r.height() * 0.1, r.center().x(), r.bottom() - r.height() * 0.04);
      // Mirrors the right-hand curve, back up to the left shoulder.
      shield.cubicTo(r.center().x() - r.width() * 0.1, r.bottom() - r.height() * 0.1, r.left() + r.width() * 0.12,
                     r.top() + r.height() * 0.62, r.left() + r.width() * 0.12, r.top() + r.height() * 0.2);
      shield.closeSubpath();
      p.setBrush(color);
      p.drawPath(shield);
      break;
    }
    case Glyph::key: {
      p.setBrush(Qt::NoBrush);
      const QRectF bow(r.left() + r.width() * 0.08, r.top() + r.height() * 0.3, r.width() * 0.4, r.height() * 0.4);
      p.drawEllipse(bow);
      const qreal y = bow.center().y();
      p.drawLine(QPointF(bow.right(), y), QPointF(r.right() - r.width() * 0.06, y));
      // The two teeth hang from the shaft; the outer one is longer.
      p.drawLine(QPointF(r.right() - r.width() * 0.18, y), QPointF(r.right() - r.width() * 0.18, y + r.height() * 0.18));
      p.drawLine(QPointF(r.right() - r.width() * 0.34, y), QPointF(r.right() - r.width() * 0.34, y + r.height() * 0.14));
      break;
    }
    case Glyph::eye:
    case Glyph::eyeOff: {
      p.setBrush(Qt::NoBrush);
      QPainterPath lid;
      lid.moveTo(r.left() + r.width() * 0.06, r.center().y());
      // A quadratic curve reaches only halfway to its control point: with ends at 50% of the
      // height and the control at 10%, the lid peaks at 30%.
      lid.quadTo(r.center().x(), r.top() + r.height() * 0.1, r.right() - r.width() * 0.06, r.center().y());
      lid.quadTo(r.center().x(), r.bottom() - r.height() * 0.1, r.left() + r.width() * 0.06, r.center().y());
      p.drawPath(lid);
      p.setBrush(color);
      p.drawEllipse(r.center(), r.width() * 0.13, r.width() * 0.13);
      if (glyph == Glyph::eyeOff)
        p.drawLine(QPointF(r.left() + r.width() * 0.16, r.bottom() - r.height() * 0.16),
                   QPointF(r.right() - r.width() * 0.16, r.top() + r.height() * 0.16));
      break;
    }
    case Glyph::folder: {
      QPainterPath folder;
      folder.moveTo(r.left() + r.width() * 0.06, r.top() + r.height() * 0.22);
      folder.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.22);
      folder.lineTo(r.left() + r.width() * 0.5, r.top() + r.height() * 0.32);
      folder.lineTo(r.right() - r.width() * 0.06, r.top() + r.height() * 0.32);
      folder.lineTo(r.right() - r.width() * 0.06, r.bottom() - r.height() * 0.16);
      folder.lineTo(r.left() + r.width() * 0.06, r.bottom() - r.height() * 0.16);
      folder.closeSubpath();
      p.setBrush(Qt::NoBrush);
      p.drawPath(folder);
      break;
    }
  }
}

} // namespace

GlyphIcon::GlyphIcon(Glyph glyph, QColor color, int size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
  setFixedSize(size, size);
}

void GlyphIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGlyph(painter, glyph_, color_, QRectF(rect()));
}

QIcon GlyphIcon::icon(Glyph glyph, const QColor& color, int size) {
  // Drawn with twice the pixels for sharp high-density screens: size 22 gives a 44 by 44 pixmap.
  // The ratio set before painting starts lets paintGlyph() still work in 22 units.
  QPixmap pixmap(size * 2, size * 2);
  // A new pixmap has undefined content, so it must be cleared before drawing.
  pixmap.fill(Qt::transparent);
  pixmap.setDevicePixelRatio(2);
  QPainter painter(&pixmap);
  paintGlyph(painter, glyph, color, QRectF(0, 0, size, size));
  return QIcon(pixmap);
}

QColor toneColor(Tone tone, const QPalette& palette) {
  const bool dark = isDark(palette);
  switch (tone) {
    case Tone::info: return palette.color(QPalette::Highlight);
    case Tone::warning: return dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xB2, 0x6A, 0x00);
    case Tone::error: return dark ? QColor(0xF2, 0xB8, 0xB5) : QColor(0xB3, 0x26, 0x1E);
    case Tone::success: return dark ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32);
  }
  // Reached only by a value outside the enumeration.
  return palette.color(QPalette::WindowText);
}

NoticeBox::NoticeBox(Tone tone, const QString& text, const QString& heading, QWidget* parent)
    : QFrame(parent), tone_(tone), text_(plainLabel(text)) {
  // Indexed by the tone's number, so the order must follow the Tone enumeration; a new tone needs
  // its glyph at the same position.
  static constexpr Glyph kGlyphs[] = {Glyph::info, Glyph::warning, Glyph::error, Glyph::check};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(12);
  auto* icon = new GlyphIcon(kGlyphs[int(tone)], toneColor(tone, palette()), 20);
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  if (!heading.isEmpty()) {
    auto* title = new QLabel(heading);
    title->setObjectName(QStringLiteral("notice_heading"));
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
  }
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(text_);
  row->addLayout(column, 1);
}

void NoticeBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Taken from the palette at each paint, so the box follows a theme change.
  QColor border = toneColor(tone_, palette());
  QColor fill = border;
  // A dark background needs a slightly stronger tint for the fill to show.
  fill.setAlphaF(isDark(palette()) ? 0.14 : 0.09);
  border.setAlphaF(0.45);
  painter.setPen(QPen(border, 1));
  painter.setBrush(fill);
  // The half-pixel inset centres the one-pixel border on whole pixels, which keeps its straight
  // edges sharp and inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

QLabel* screenTitle(const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(QStringLiteral("screen_title"));
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.7);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  return label;
}

QLabel* bodyText(const QString& text) {
  auto* label = plainLabel(text);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

QLabel* errorText(const char* objectName) {
  auto* label = plainLabel();
  label->setObjectName(QLatin1String(objectName));
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, toneColor(Tone::error, palette));
  label->setPalette(palette);
  // Starts hidden and takes no space in a layout until showError() gives it a message.
  label->hide();
  return label;
}

void showError(QLabel* label, const QString& message) {
  label->setText(message);
  // An empty message hides the label again, which is how a screen clears an earlier error.
  label->setVisible(!message.isEmpty());
}

// Takes the action by value, so its captures live in this coroutine's frame until the await ends.
// Both a throw from the call itself and one from the awaited task end up in the result, which is
// null on success.
QCoro::Task<ActionFailure> failureOf(std::function<QCoro::Task<>()> action, QString logMessage) {
  std::exception_ptr failure;
  try {
    QCoro::Task<> running = action();
    co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) Log::error(logMessage, {}, failure);
  co_return ActionFailure{failure};
}

namespace {

// Fusion lightens a button's colour into its gradient: under light text the fill starts darker,
// so the text keeps its contrast.
QColor buttonFill(const QColor& fill, const QColor& text) { return text.lightness() > 150 ? fill.darker(135) : fill; }

} // namespace

// Sets colours through the palette only, leaving the drawing to the style.
void makePrimary(QPushButton* button) {
  QPalette palette = button->palette();
  const QColor text = palette.color(QPalette::HighlightedText);
  palette.setColor(QPalette::Button, buttonFill(palette.color(QPalette::Highlight), text));
  palette.setColor(QPalette::ButtonText, text);
  button->setPalette(palette);
}

void makeDestructive(QPushButton* button) {
  QPalette palette = button->palette();
  const QColor error = toneColor(Tone::error, palette);
  // The light theme's error colour has a lightness of 104, so the text is white and buttonFill()
  // darkens the fill. The dark theme's has about 211, so the text is dark red and the fill stays
  // as it is.
  const QColor text = error.lightness() > 150 ? QColor(0x37, 0x0B, 0x0B) : QColor(Qt::white);
  palette.setColor(QPalette::Button, buttonFill(error, text));
  palette.setColor(QPalette::ButtonText, text);
  button->setPalette(palette);
}

QWidget* centredColumn(QWidget* content, int maxWidth) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* holder = new QWidget;
  holder->setAutoFillBackground(false);
  auto* rows = new QVBoxLayout(holder);
  rows->setContentsMargins(24, 32, 24, 32);
  rows->addStretch(1);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  content->setMaximumWidth(maxWidth);
  // Keeps the column at 320 pixels or more, or at maxWidth if that is smaller, so the minimum does
  // not exceed the maximum.
  content->setMinimumWidth(std::min(maxWidth, 320));
  // With a stretch of 100 against 1 on each side, the content takes nearly all the width until it
  // reaches maxWidth; the sides then share the rest. With 1000 pixels available and a maximum of
  // 480, each side gets 260.
  centre->addWidget(content, 100);
  centre->addStretch(1);
  rows->addLayout(centre);
  // Equal stretches above and below centre the column vertically; they shrink to nothing before
  // the area starts to scroll.
  rows->addStretch(1);
  scroll->setWidget(holder);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

} // namespace corvane
