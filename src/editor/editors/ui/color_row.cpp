/*
 * Shows one colour of a style and lets the user change or reset it. The optional text is the row's
 * state, and swatch, label and reset button are refreshed from it in one place. Setting a colour
 * from code emits nothing; the signal is sent only after a reset click or a picker answer, so a
 * listener can call the setter without a loop.
 */
#include "editor/editors/ui/color_row.h"

#include "app/frame/plain_text.h"
#include "app/log/fire_and_forget.h"
#include "editor/editors/ui/color_picker_dialog.h"
#include "editor/editors/ui/color_swatch.h"
#include "view/paint/hex_color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace corvane {

ColorRow::ColorRow(QString label, std::optional<QString> color, QWidget* parent)
    : QWidget(parent), label_(std::move(label)) {
  setObjectName(QStringLiteral("style_color_row_") + label_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  swatch_ = new ColorSwatch(std::nullopt, 32, 6);
  swatch_->setObjectName(QStringLiteral("color_row_swatch"));
  swatch_->setToolTip(label_ + QStringLiteral(" color"));
  row->addWidget(swatch_);
  text_ = plainLabel();
  text_->setObjectName(QStringLiteral("color_row_text"));
  row->addWidget(text_);
  reset_ = new QToolButton;
  reset_->setObjectName(QStringLiteral("color_row_reset"));
  reset_->setAutoRaise(true);
  reset_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
  reset_->setIconSize(QSize(16, 16));
  reset_->setToolTip(QStringLiteral("Reset"));
  row->addWidget(reset_);
  row->addStretch(1);
  // A slot cannot await the picker, so the coroutine is started here and left to finish by itself.
  connect(swatch_, &ColorSwatch::clicked, this, [this] { fireAndForget(openPicker()); });
  connect(reset_, &QToolButton::clicked, this, [this] {
    setColor(std::nullopt);
    emit colorChanged(color_);
  });
  // Has to follow the creation of the three child widgets, since setColor writes to each of them.
  setColor(std::move(color));
}

void ColorRow::setColor(std::optional<QString> color) {
  color_ = std::move(color);
  swatch_->setColor(parseHexColor(color_));
  text_->setText(color_.value_or(QStringLiteral("default")));
  reset_->setVisible(color_.has_value());
}

QCoro::Task<> ColorRow::openPicker() {
  // The row may be destroyed while the picker is open. The guarded pointer turns null in that
  // case, and it is tested after the await before any member is touched.
  QPointer<ColorRow> self = this;
  QWidget* over = window();
  const QString label = label_;
  const std::optional<QString> current = color_;
  const ColorPickerResult result = co_await pickColor(over, label, current);
  if (!self || result.action == ColorPickerDialogAction::cancel) co_return;
  // Cancel has already returned, so what is not apply here is a reset, which stores nothing and
  // shows "default".
  setColor(result.action == ColorPickerDialogAction::apply ? result.color : std::nullopt);
  emit colorChanged(color_);
}

} // namespace corvane
