#pragma once

#include <QFrame>

class QToolButton;

namespace corvane {

// The column of zoom buttons along the canvas's right edge: zoom in, the zoom level (a tap
// resets to 100 %), zoom out and fit. Compact leaves out the level and the fit button.
class ZoomControls : public QFrame {
  Q_OBJECT
 public:
  explicit ZoomControls(QWidget* parent = nullptr);

  void setScale(double scale);
  void setCompact(bool compact);
  void setColors(const QColor& panel, const QColor& text);
  bool isCompact() const { return compact_; }

 signals:
  void zoomInRequested();
  void zoomOutRequested();
  void resetRequested();
  void fitRequested();

 private:
  QToolButton* zoomIn_;
  QToolButton* level_;
  QToolButton* zoomOut_;
  QFrame* divider_;
  QToolButton* fit_;
  bool compact_ = false;
};

} // namespace corvane
