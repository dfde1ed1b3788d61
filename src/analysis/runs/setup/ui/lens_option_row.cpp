/*
 * Draws a lens row whose look follows one number, blend_, between 0 and 1: border width, border
 * colour, tint and radio dot are all worked out from it. setSelected switches the checked state at
 * once and lets the animation bring blend_ after it, while the radio mark reads the same number
 * through selectionBlend. A click leaves the checked state alone, because nextCheckState is empty,
 * and is only passed on to `onTap`.
 */
#include "analysis/runs/setup/ui/lens_option_row.h"

#include "analysis/runs/setup/lens_texts.h"
#include "analysis/runs/setup/ui/choice_accessible.h"
#include "app/frame/buttons.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace corvane {

namespace {

// The unselected end of the fade, shared by the row's border and the ring of its mark.
QColor outlineColour(const QPalette& palette) { return mixColors(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.3); }

QColor tint(const QPalette& palette) {
  QColor accent = palette.color(QPalette::Highlight);
  accent.setAlphaF(0.12f);
  return accent;
}

// The radio mark: a ring, with a dot in the accent colour once the row is chosen.
class RadioMark : public QWidget {
 public:
  explicit RadioMark(const LensOptionRow& row) : row_(row) {
    setFixedSize(20, 20);
    // Clicks on the mark land on the row, which is the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = row_.selectionBlend();
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setPen(QPen(mixColors(outlineColour(palette()), accent, t), 2));
    painter.setBrush(Qt::NoBrush);
    // With its 2 px pen the ring covers 2 to 18 of the 20 px widget, so no edge is cut off.
    painter.drawEllipse(QRectF(3, 3, 14, 14));
    // An unselected row has no dot; during the fade the dot grows with the blend, to a radius of
    // 1.75 at 0.5.
    if (t <= 0) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const double radius = 3.5 * t;
    painter.drawEllipse(QPointF(10, 10), radius, radius);
  }

 private:
  const LensOptionRow& row_;
};

QAccessibleInterface* lensOptionAccessible(const QString& className, QObject* object) {
  // Qt passes the meta-object's class name, namespace included, so this string has to follow any
  // renaming of the class or namespace.
  if (className == QLatin1String("corvane::LensOptionRow") && object && object->isWidgetType())
    return new ChoiceAccessible(static_cast<QWidget*>(object), QAccessible::Button);
  return nullptr;
}

} // namespace

LensOptionRow::LensOptionRow(AnalysisLens lens, bool selected, std::function<void()> onTap, QWidget* parent)
    : LensTile(lens, true, parent) {
  // Accessibility factories are registered for the whole application, so the static installs this
  // one with the first row and skips it for later ones.
  static const bool accessibleInstalled = (QAccessible::installFactory(lensOptionAccessible), true);
  (void)accessibleInstalled;
  setObjectName(lensOptionKey(lens));
  setCheckable(true);
  setChecked(selected);
  // Set directly, so a row that is chosen from the start appears finished instead of fading in.
  blend_ = selected ? 1 : 0;
  mark_ = new RadioMark(*this);
  row()->insertWidget(0, mark_, 0, Qt::AlignTop);
  change_.setDuration(int(kChangeDuration.count()));
  change_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&change_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    blend_ = value.toDouble();
    update();
    mark_->update();
  });
  // `clicked` comes from user action and not from setChecked, so setSelected never calls `onTap`
  // back.
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void LensOptionRow::setSelected(bool selected) {
  // LensChooser::setLens calls this on every row; rows already in the right state neither restart
  // their fade nor announce anything.
  if (selected == isChecked()) return;
  setChecked(selected);
  change_.stop();
  // Starting from the drawn value avoids a jump: a row deselected at 0.4 fades from 0.4 back to 0.
  change_.setStartValue(blend_);
  change_.setEndValue(selected ? 1.0 : 0.0);
  change_.start();
  announceChoiceChange(this);
}

void LensOptionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const double width = 1 + blend_;
  // The pen straddles the path, so the box is inset by half its width, from 0.5 px unselected to 1
  // px selected, to keep the border inside the widget.
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, kRadius, kRadius);
  if (underMouse() || hasFocus()) painter.fillPath(shape, colours.color(QPalette::AlternateBase));
  QColor ground = tint(colours);
  // The tint's own alpha of 0.12 is the full strength; halfway through the fade it is 0.06. Being
  // translucent, it leaves the hover ground below visible.
  ground.setAlphaF(float(ground.alphaF() * blend_));
  painter.fillPath(shape, ground);
  painter.setPen(QPen(mixColors(outlineColour(colours), colours.color(QPalette::Highlight), blend_), width));
  painter.drawPath(shape);
}

} // namespace corvane
