#pragma once

#include <QWidget>

#include <optional>

class QDialog;
class QScrollArea;

namespace corvane {

// Shows `dialog` as a sheet along the bottom of `window`: its full width,
// `fraction` of its height, without a window frame.
void placeAsBottomSheet(QDialog* dialog, QWidget* window, double fraction);

// The bar on top of a bottom sheet: dragging it makes the sheet taller or
// lower, between 0.3 and `highest` of the window's height, with the sheet's
// bottom edge staying in place.
class SheetDragHandle : public QWidget {
  Q_OBJECT
 public:
  static constexpr double lowest = 0.3;
  static constexpr double defaultHighest = 0.9;

  explicit SheetDragHandle(QDialog* sheet, QWidget* parent = nullptr, double highest = defaultHighest);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QDialog* sheet_;
  double highest_;
  double pressY_ = 0;
  int pressHeight_ = 0;
};

// Makes a drag on the sheet's scrolling content move the sheet and the content as one: upwards
// the sheet grows to its highest and the content then scrolls on; downwards the content scrolls
// back to its top and the sheet then lowers to its lowest. Presses that a control takes stay
// with the control.
class SheetContentDrag : public QObject {
  Q_OBJECT
 public:
  SheetContentDrag(QDialog* sheet, QScrollArea* content, double highest = SheetDragHandle::defaultHighest);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void dragBy(int up);

  QDialog* sheet_;
  QScrollArea* content_;
  double highest_;
  std::optional<double> lastY_;
};

} // namespace corvane
