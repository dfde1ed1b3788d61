#pragma once

#include "app/frame/app_dialog.h"
#include "editor/editors/color_picker_result.h"

#include <QCoroTask>

#include <optional>

namespace corvane {

class ColorSwatch;

// "<label> color": a grid of swatches, then "Default", "Cancel" and "Apply".
class ColorPickerDialog : public AppDialog {
  Q_OBJECT
 public:
  ColorPickerDialog(const QString& label, const std::optional<QString>& current, QWidget* parent = nullptr);

  // Cancel until a button said otherwise, so any other way of closing counts as
  // cancel.
  const ColorPickerResult& result() const { return result_; }
  const QColor& picked() const { return picked_; }

 private:
  void pick(ColorSwatch* swatch);
  void finish(ColorPickerResult result);

  QColor picked_;
  ColorPickerResult result_;
};

QCoro::Task<ColorPickerResult> pickColor(QWidget* parent, QString label, std::optional<QString> current);

} // namespace corvane
