#include "analysis/runs/setup/ui/lens_option_row.h"

#include "analysis/runs/setup/lens_texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace corvane {

namespace {

QColor mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t),
                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

QColor outlineColour(const QPalette& palette) { return mix(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.3); }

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
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = row_.selectionBlend();
    const QColor accent = palette().color(QPalette::Highlight);
    painter.setPen(QPen(mix(outlineColour(palette()), accent, t), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3, 3, 14, 14));
    if (t <= 0) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    const double radius = 3.5 * t;
    painter.drawEllipse(QPointF(10, 10), radius, radius);
  }

 private:
  const LensOptionRow& row_;
};

// Read out as a button that says whether it is the chosen lens, not as a check box.
class LensOptionAccessible : public QAccessibleWidget {
 public:
  explicit LensOptionAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const bool chosen = static_cast<const LensOptionRow*>(widget())->selected();
    state.checkable = true;
    state.checked = chosen;
    state.selectable = true;
    state.selected = chosen;
    return state;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
  void doAction(const QString& action) override {
    if (action == pressAction())
      static_cast<LensOptionRow*>(widget())->click();
    else
      QAccessibleWidget::doAction(action);
  }
};

QAccessibleInterface* lensOptionAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("corvane::LensOptionRow") && object && object->isWidgetType())
    return new LensOptionAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

} // namespace

LensOptionRow::LensOptionRow(AnalysisLens lens, bool selected, std::function<void()> onTap, QWidget* parent)
    : LensTile(lens, true, parent) {
  static const bool accessibleInstalled = (QAccessible::installFactory(lensOptionAccessible), true);
  (void)accessibleInstalled;
  setObjectName(lensOptionKey(lens));
  setCheckable(true);
  setChecked(selected);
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
  if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void LensOptionRow::setSelected(bool selected) {
  if (selected == isChecked()) return;
  setChecked(selected);
  change_.stop();
  change_.setStartValue(blend_);
  change_.setEndValue(selected ? 1.0 : 0.0);
  change_.start();
  // The button announces its checked state itself; the selected one goes with it.
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void LensOptionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colours = palette();
  const double width = 1 + blend_;
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, kRadius, kRadius);
  if (underMouse() || hasFocus()) painter.fillPath(shape, colours.color(QPalette::AlternateBase));
  QColor ground = tint(colours);
  ground.setAlphaF(float(ground.alphaF() * blend_));
  painter.fillPath(shape, ground);
  painter.setPen(QPen(mix(outlineColour(colours), colours.color(QPalette::Highlight), blend_), width));
  painter.drawPath(shape);
}

} // namespace corvane
