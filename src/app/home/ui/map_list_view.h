#pragma once

#include "app/home/map_selection.h"

#include <QCheckBox>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace corvane {

class MapListModel;

// Paints one listed map as a card: leading icon or checkbox, title, date and chips, the source
// format chip and the options glyph.
class MapListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 80;

  using QStyledItemDelegate::QStyledItemDelegate;

  void setHoveredRow(int row) { hoveredRow_ = row; }
  void setHoverCheckboxes(bool shown) { hoverCheckboxes_ = shown; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static QRect cardRect(const QRect& itemRect);
  static QRect leadingRect(const QRect& itemRect);
  static QRect optionsRect(const QRect& itemRect);

 private:
  int hoveredRow_ = -1;
  bool hoverCheckboxes_ = true;
};

// The library list. The row under the mouse pointer gets real widgets over its card (the options
// button and, on a desktop outside selection mode, the "Select" checkbox), so a list of thousands
// of maps has only two of them.
class MapListView : public QListView {
  Q_OBJECT
 public:
  explicit MapListView(MapListModel& model, bool desktop, QWidget* parent = nullptr);

  MapListModel& mapModel() const { return model_; }
  // The row under the pointer, or -1.
  int hoveredRow() const { return hoveredRow_; }
  // Brings the overlay to the row, as when the pointer moves onto it.
  void hoverRow(int row);
  // Opens the options menu of the row (what the overlay button does).
  void openOptionsMenu(int row);

 signals:
  void rowClicked(int row, ClickModifiers modifiers);
  void rowLongPressed(int row);
  void selectionCheckboxTicked(int row);
  // "rename", "export", "share" or "delete".
  void optionChosen(int row, const QString& value);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void placeOverlay();

  MapListModel& model_;
  MapListDelegate* delegate_;
  bool desktop_;
  int hoveredRow_ = -1;
  int pressedRow_ = -1;
  bool longPressFired_ = false;
  QTimer longPress_;
  QToolButton* optionsButton_;
  QCheckBox* selectCheck_;
};

} // namespace corvane
