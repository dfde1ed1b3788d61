#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>

class QPainter;

namespace corvane {

// The cloud around a node: a dashed rounded box 3 px outside it. Every cloud shape is drawn
// this way.
class NodeCloudPainter {
 public:
  explicit NodeCloudPainter(QColor color) : color_(color) {}
  static QPainterPath cloudPath(QSizeF size);
  void paint(QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const NodeCloudPainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

// The outline in front of a node with analysis marks, in the 8 px padding around its content.
class AnalysisMarkOutlinePainter {
 public:
  explicit AnalysisMarkOutlinePainter(QColor color) : color_(color) {}
  static QPainterPath outlinePath(QSizeF size);
  void paint(QPainter& painter, QSizeF size) const;
  bool shouldRepaint(const AnalysisMarkOutlinePainter& old) const { return old.color_ != color_; }

 private:
  QColor color_;
};

} // namespace corvane
