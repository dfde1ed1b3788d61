/*
 * Lets the user pick a palette colour, go back to the default or cancel, and hands the answer to
 * an awaiting caller. The content and buttons are built before the dialog itself, so the
 * constructor finds them again by type and object name and connects them there. Clicking a swatch
 * only changes the pending colour; a button stores the result and closes the dialog.
 */
#include "editor/editors/ui/color_picker_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "editor/editors/ui/color_swatch.h"

#include <QGridLayout>

namespace corvane {

namespace {

constexpr int columns = 5;

AppDialog::Options pickerOptions(const QString& label) {
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("color_picker_grid"));
  grid->setFixedWidth(360);
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  const QStringList palette = pickerPalette();
  // Fills the grid row by row: index 7 lands in row 1, column 2. Five swatches of 52 with four
  // gaps of 12 take 308 of the 360 wide grid.
  for (int i = 0; i < palette.size(); ++i) {
    auto* swatch = new ColorSwatch(QColor(palette[i]), 52, 26);
    swatch->setObjectName(QStringLiteral("color_swatch_") + palette[i]);
    swatch->setCheckable(true);
    swatch->setToolTip(palette[i]);
    layout->addWidget(swatch, i / columns, i % columns, Qt::AlignCenter);
  }
  AppDialog::Options options;
  options.title = label + QStringLiteral(" color");
  options.content = grid;
  // These object names are the ones the constructor looks up; renaming one here alone would leave
  // its button unconnected.
  options.actions = {textButton(QStringLiteral("Default"), QStringLiteral("color_picker_default")),
                     textButton(QStringLiteral("Cancel"), QStringLiteral("color_picker_cancel")),
                     filledButton(QStringLiteral("Apply"), QStringLiteral("color_picker_apply"))};
  return options;
}

} // namespace

ColorPickerDialog::ColorPickerDialog(const QString& label, const std::optional<QString>& current, QWidget* parent)
    : AppDialog(pickerOptions(label), parent), picked_(pickerStartColor(current)) {
  setObjectName(QStringLiteral("color_picker_dialog"));
  for (auto* swatch : findChildren<ColorSwatch*>()) {
    // Compares the colours as text, the form in which they are returned. A start colour outside
    // the palette leaves every swatch unchecked, yet Apply still returns it until another is
    // picked.
    swatch->setChecked(colorText(*swatch->color()) == colorText(picked_));
    connect(swatch, &ColorSwatch::clicked, this, [this, swatch] { pick(swatch); });
  }
  connect(findChild<QPushButton*>(QStringLiteral("color_picker_default")), &QPushButton::clicked, this,
          [this] { finish(ColorPickerResult::reset()); });
  connect(findChild<QPushButton*>(QStringLiteral("color_picker_cancel")), &QPushButton::clicked, this,
          [this] { finish(ColorPickerResult::cancelled()); });
  connect(findChild<QPushButton*>(QStringLiteral("color_picker_apply")), &QPushButton::clicked, this,
          [this] { finish(ColorPickerResult::applied(colorText(picked_))); });
}

void ColorPickerDialog::pick(ColorSwatch* picked) {
  picked_ = *picked->color();
  // A click toggles a checkable button by itself, so clicking the checked swatch would uncheck it;
  // setting all of them here keeps exactly the picked one checked.
  for (auto* swatch : findChildren<ColorSwatch*>()) swatch->setChecked(swatch == picked);
}

void ColorPickerDialog::finish(ColorPickerResult result) {
  // Stored before accept(), so that the result is in place when closing the dialog lets the caller
  // read it.
  result_ = std::move(result);
  accept();
}

QCoro::Task<ColorPickerResult> pickColor(QWidget* parent, QString label, std::optional<QString> current) {
  return closedDialogResult<ColorPickerResult>(
      new ColorPickerDialog(label, current, parent), [](const ColorPickerDialog& dialog) { return dialog.result(); },
      ColorPickerResult::cancelled());
}

} // namespace corvane
