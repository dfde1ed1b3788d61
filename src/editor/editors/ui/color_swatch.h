#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace corvane {

// A rounded square filled with a colour and outlined; without a colour it is
// transparent and shows the "blocked" picture. Checked swatches carry a ring.
class ColorSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  ColorSwatch(std::optional<QColor> color, int size, int radius, QWidget* parent = nullptr);

  void setColor(std::optional<QColor> color);
  const std::optional<QColor>& color() const { return color_; }
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> color_;
  int size_;
  int radius_;
};

} // namespace corvane
