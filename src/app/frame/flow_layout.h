/*
 * Fits wrapping rows into Qt's layout protocol: the layout declares that its height depends on its
 * width, answers heightForWidth with a trial run, and places the items once setGeometry brings the
 * final rectangle.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace corvane {

// Lays its items out in rows that wrap when the width runs out, aligned left or right.
class FlowLayout : public QLayout {
 public:
  FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing, Qt::Alignment alignment = Qt::AlignLeft);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  // value() gives null for an index out of range, which QLayout requires of itemAt.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // The height of 0 does no harm, as arrange never reads the rectangle's height.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Returns the height needed at the width of `rect`, margins included; items move only when
  // `apply` is true.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int horizontalSpacing_;
  int verticalSpacing_;
  Qt::Alignment alignment_;
};

} // namespace corvane
