#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace corvane {

class ColorSwatch;

// One colour of the style editor: its swatch (which opens the picker), the
// stored text or "default", and "Reset" while it holds a text.
class ColorRow : public QWidget {
  Q_OBJECT
 public:
  ColorRow(QString label, std::optional<QString> color, QWidget* parent = nullptr);

  void setColor(std::optional<QString> color);
  const std::optional<QString>& color() const { return color_; }
  ColorSwatch* swatch() const { return swatch_; }

 signals:
  // The user changed the colour; nothing means the default colour.
  void colorChanged(const std::optional<QString>& color);

 private:
  QCoro::Task<> openPicker();

  QString label_;
  std::optional<QString> color_;
  ColorSwatch* swatch_;
  QLabel* text_;
  QToolButton* reset_;
};

} // namespace corvane
