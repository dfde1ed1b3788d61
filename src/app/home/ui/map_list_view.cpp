/*
 * Draws the map list as cards and turns mouse input on it into signals that carry a row number.
 * The delegate paints the cards, while the view lays two real widgets over the card of the hovered
 * row; both take their places from the delegate's static rectangle functions, so painted glyphs
 * and widgets line up. The hovered row changes only through hoverRow(), which passes it to the
 * delegate and calls placeOverlay(). Press, move and release share pressedRow_, longPressFired_
 * and one timer to tell a click from a long press.
 */
#include "app/home/ui/map_list_view.h"

#include "app/frame/buttons.h"
#include "app/home/map_list_model.h"
#include "app/home/ui/home_icons.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>

namespace corvane {

namespace {

constexpr int kLongPressMs = 500;

// Uses the font already set on the painter and leaves its own pen behind, so callers set the font
// before and their pen after. The inset of half a pixel centres the one-pixel outline on whole
// pixels, and a radius of half the height gives round ends.
void paintChip(QPainter* painter, const QRect& rect, const QString& text, const QPalette& palette) {
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), rect.height() / 2.0, rect.height() / 2.0);
  painter->fillPath(shape, palette.color(QPalette::AlternateBase));
  painter->setPen(palette.color(QPalette::Mid));
  painter->drawPath(shape);
  painter->setPen(palette.color(QPalette::PlaceholderText));
  painter->drawText(rect, Qt::AlignCenter, text);
}

// A menu whose entries marked "destructive" are written in the error colour.
class OptionsMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  // The base call fills the option's palette, so the colours must be replaced after it. Which role
  // the text is drawn with depends on the style, hence all three. An entry without the property
  // reads as false and keeps its normal colour.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    if (action->property("destructive").toBool()) {
      const QColor error = errorColor(palette());
      option->palette.setColor(QPalette::WindowText, error);
      option->palette.setColor(QPalette::ButtonText, error);
      option->palette.setColor(QPalette::Text, error);
    }
  }
};

// Leaves 10 pixels on each side of the text. The metrics must belong to the font the chip is
// painted with.
int chipWidth(const QFontMetrics& metrics, const QString& text) { return metrics.horizontalAdvance(text) + 20; }

} // namespace

// Takes 4 pixels off the top and bottom, so an 80 pixel row holds a 72 pixel card and neighbouring
// cards stand 8 pixels apart.
QRect MapListDelegate::cardRect(const QRect& itemRect) { return itemRect.adjusted(0, 4, 0, -4); }

// The square for the map icon or checkbox. For an item of 400 by 80 at 0,0 the card spans y 4 to
// 75 with its centre at 39, so the square starts at 16,27.
QRect MapListDelegate::leadingRect(const QRect& itemRect) {
  const QRect card = cardRect(itemRect);
  return QRect(card.left() + 16, card.center().y() - 12, 24, 24);
}

// The square for the options glyph and the button over it. In the same 400 by 80 item the card's
// right() is 399, so it starts at 359,23.
QRect MapListDelegate::optionsRect(const QRect& itemRect) {
  const QRect card = cardRect(itemRect);
  return QRect(card.right() - 8 - 32, card.center().y() - 16, 32, 32);
}

// The height must stay the same for all rows, because the view turns on uniform item sizes.
QSize MapListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), kRowHeight);
}

void MapListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QPalette& palette = option.palette;
  // The role has three states: an invalid value means that selection mode is off, while true or
  // false means that it is on and tells whether this row is selected.
  const QVariant selected = index.data(MapListModel::SelectedRole);
  const bool selecting = selected.isValid();
  const bool isSelected = selecting && selected.toBool();
  const bool hovered = index.row() == hoveredRow_;

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(option.rect);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  QColor fill = palette.color(QPalette::Base);
  // Selection wins over hover, so a selected card keeps its tint under the pointer.
  if (isSelected) {
    fill = palette.color(QPalette::Highlight);
    fill.setAlpha(48);
  } else if (hovered) {
    fill = palette.color(QPalette::AlternateBase);
  }
  painter->fillPath(shape, fill);
  painter->setPen(isSelected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Midlight));
  painter->drawPath(shape);

  const QRect leading = leadingRect(option.rect);
  if (selecting) {
    QStyleOptionButton box;
    box.rect = leading.adjusted(3, 3, -3, -3);
    box.state = QStyle::State_Enabled | (isSelected ? QStyle::State_On : QStyle::State_Off);
    box.palette = palette;
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
  } else if (!(hovered && hoverCheckboxes_)) {
    // The icon is left out only where the view puts its checkbox, on the hovered row. With hover
    // checkboxes off it stays there too.
    homeIcon(HomeIcon::map, palette, palette.color(QPalette::Highlight)).paint(painter, leading);
  }

  const QString format = index.data(MapListModel::FormatRole).toString();
  QFont chipFont = option.font;
  chipFont.setPointSizeF(chipFont.pointSizeF() * 0.85);
  const QFontMetrics chipMetrics(chipFont);
  // Selection mode has no options glyph, so the format chip moves right into its place. In a 400
  // pixel item the edge is 383 when selecting and 351 otherwise.
  const int trailingRight = selecting ? card.right() - 16 : optionsRect(option.rect).left() - 8;
  const QRect formatChip(trailingRight - chipWidth(chipMetrics, format), card.center().y() - 11, chipWidth(chipMetrics, format), 22);
  painter->setFont(chipFont);
  paintChip(painter, formatChip, format, palette);
  // On the hovered row the real button is drawn here instead. The inset of 6 turns the 32 pixel
  // square into 20, the button's own icon size, so the glyph does not change size on hover.
  if (!selecting && !hovered) {
    homeIcon(HomeIcon::more, palette, palette.color(QPalette::PlaceholderText))
        .paint(painter, optionsRect(option.rect).adjusted(6, 6, -6, -6));
  }

  const int textLeft = leading.right() + 16;
  // The text gets what the format chip leaves, which is why that chip is measured first. With the
  // chip's left edge at 291 and textLeft at 55, the width is 291 - 12 - 55 = 224.
  const int textWidth = formatChip.left() - 12 - textLeft;
  QFont titleFont = option.font;
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.08);
  titleFont.setWeight(QFont::DemiBold);
  const QFontMetrics titleMetrics(titleFont);
  painter->setFont(titleFont);
  painter->setPen(palette.color(QPalette::Text));
  const QRect titleRect(textLeft, card.top() + 10, textWidth, titleMetrics.height());
  painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));

  const QFontMetrics metrics(option.font);
  painter->setFont(option.font);
  painter->setPen(palette.color(QPalette::PlaceholderText));
  const QRect dateRect(textLeft, titleRect.bottom() + 3, textWidth, metrics.height());
  painter->drawText(dateRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(MapListModel::DateTextRole).toString());

  painter->setFont(chipFont);
  int chipLeft = textLeft;
  for (const QString& chip : index.data(MapListModel::ChipsRole).toStringList()) {
    // Chips are cut to the remaining width. With 224 pixels from 55 and chips of 100, 90 and 70,
    // the first two start at 55 and 161; the third starts at 257 and gets only 22. A fourth would
    // have -6 left and ends the loop.
    const int width = std::min(chipWidth(chipMetrics, chip), textLeft + textWidth - chipLeft);
    if (width <= 16) break;
    paintChip(painter, QRect(chipLeft, dateRect.bottom() + 3, width, 18),
              chipMetrics.elidedText(chip, Qt::ElideRight, width - 14), palette);
    chipLeft += width + 6;
  }
  painter->restore();
}

// The view keeps a reference to the model, which must outlive it. The overlay widgets are children
// of the viewport, so the viewport coordinates of visualRect() fit them directly.
MapListView::MapListView(MapListModel& model, bool desktop, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new MapListDelegate(this)), desktop_(desktop),
      optionsButton_(new QToolButton(viewport())), selectCheck_(new QCheckBox(viewport())) {
  setObjectName(QStringLiteral("library-map-list"));
  setModel(&model_);
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  // Qt's own selection is off; which maps are selected is read from the model.
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  // Without tracking, move events would arrive only while a button is held, and hovering would not
  // work.
  setMouseTracking(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setViewportMargins(16, 12, 16, 12);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);

  optionsButton_->setAutoRaise(true);
  optionsButton_->setToolTip(QStringLiteral("Map options"));
  optionsButton_->setIcon(homeIcon(HomeIcon::more, palette()));
  optionsButton_->setIconSize(QSize(20, 20));
  optionsButton_->setFixedSize(32, 32);
  optionsButton_->hide();
  connect(optionsButton_, &QToolButton::clicked, this, [this] { openOptionsMenu(hoveredRow_); });

  selectCheck_->setToolTip(QStringLiteral("Select"));
  selectCheck_->hide();
  // A tick is only a request to select the row. The box is cleared again with its signals blocked,
  // so that it is empty for the next row. The row is copied first and the signal sent last,
  // because a receiver may change the model and with it hoveredRow_.
  connect(selectCheck_, &QCheckBox::toggled, this, [this](bool ticked) {
    if (!ticked) return;
    const int row = hoveredRow_;
    selectCheck_->blockSignals(true);
    selectCheck_->setChecked(false);
    selectCheck_->blockSignals(false);
    if (row >= 0) emit selectionCheckboxTicked(row);
  });

  longPress_.setSingleShot(true);
  longPress_.setInterval(kLongPressMs);
  connect(&longPress_, &QTimer::timeout, this, [this] {
    // Pressing another button meanwhile sets pressedRow_ to -1 but leaves the timer running, so
    // the row is checked here.
    if (pressedRow_ < 0) return;
    longPressFired_ = true;
    emit rowLongPressed(pressedRow_);
  });
  // After a reset the old row number may stand for a different map, so the hover is dropped.
  connect(&model_, &QAbstractItemModel::modelReset, this, [this] { hoverRow(-1); });
  connect(&model_, &QAbstractItemModel::dataChanged, this, &MapListView::placeOverlay);
}

// A row past the end counts as none: with 5 maps, row 5 becomes -1. The overlay is placed even
// when the row is unchanged, since its geometry or the selection mode may differ; the repaint is
// needed only when the row changes.
void MapListView::hoverRow(int row) {
  if (row >= model_.rowCount()) row = -1;
  const bool changed = row != hoveredRow_;
  hoveredRow_ = row;
  delegate_->setHoveredRow(row);
  placeOverlay();
  if (changed) viewport()->update();
}

void MapListView::placeOverlay() {
  const bool selecting = model_.selection().active();
  // Set before the early return, so that the delegate is up to date even when no row is hovered.
  delegate_->setHoverCheckboxes(desktop_ && !selecting);
  if (hoveredRow_ < 0) {
    optionsButton_->hide();
    selectCheck_->hide();
    return;
  }
  const QRect item = visualRect(model_.index(hoveredRow_));
  const QString id = model_.mapAt(hoveredRow_).id;
  optionsButton_->setObjectName(QStringLiteral("map_options_") + id);
  optionsButton_->setGeometry(MapListDelegate::optionsRect(item));
  optionsButton_->setVisible(!selecting);
  selectCheck_->setObjectName(QStringLiteral("map_select_") + id);
  const QRect leading = MapListDelegate::leadingRect(item);
  selectCheck_->setGeometry(leading);
  selectCheck_->setVisible(desktop_ && !selecting);
}

// A row out of range, such as -1 when nothing is hovered, is ignored. popup() returns at once, so
// the menu lives on the heap and deletes itself on closing, and the handler keeps a copy of the id
// rather than the row.
void MapListView::openOptionsMenu(int row) {
  if (row < 0 || row >= model_.rowCount()) return;
  const QString id = model_.mapAt(row).id;
  auto* menu = new OptionsMenu(this);
  menu->setObjectName(QStringLiteral("map_options_menu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Passing a colour both goes to the icon and marks the entry as destructive; the default colour
  // is invalid and does neither.
  const auto add = [&](HomeIcon icon, const QString& label, const QString& key, const QString& value, QColor color = {}) {
    QAction* action = menu->addAction(homeIcon(icon, palette(), color), label);
    action->setObjectName(key + id);
    action->setData(value);
    action->setProperty("destructive", color.isValid());
  };
  add(HomeIcon::pencil, QStringLiteral("Rename"), QStringLiteral("map_rename_"), QStringLiteral("rename"));
  add(HomeIcon::upload, QStringLiteral("Export as Freeplane (.mm)"), QStringLiteral("map_export_"), QStringLiteral("export"));
  add(HomeIcon::lock, QStringLiteral("Share (encrypted)"), QStringLiteral("map_share_"), QStringLiteral("share"));
  add(HomeIcon::trash, QStringLiteral("Delete"), QStringLiteral("map_delete_"), QStringLiteral("delete"), errorColor(palette()));
  // If the map has gone in the meantime, no row matches and the choice is dropped.
  connect(menu, &QMenu::triggered, this, [this, id](QAction* action) {
    // The list may have been rebuilt while the menu was open: find the map again by its id.
    for (int r = 0; r < model_.rowCount(); ++r) {
      if (model_.mapAt(r).id == id) {
        emit optionChosen(r, action->data().toString());
        return;
      }
    }
  });
  const QRect item = visualRect(model_.index(row));
  menu->popup(viewport()->mapToGlobal(MapListDelegate::optionsRect(item).bottomLeft()));
}

// The base class is not called, so Qt's own press handling does not run. A press with another
// button or on empty space gives -1 and starts no timer.
void MapListView::mousePressEvent(QMouseEvent* event) {
  pressedRow_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
  longPressFired_ = false;
  if (pressedRow_ >= 0) longPress_.start();
  event->accept();
}

void MapListView::mouseReleaseEvent(QMouseEvent* event) {
  longPress_.stop();
  const int row = indexAt(event->position().toPoint()).row();
  // The release must be on the pressed row: down on 3 and up on 4 is no click, but leaving row 3
  // and coming back still is. A long press that has fired uses up the release.
  const bool click = event->button() == Qt::LeftButton && row >= 0 && row == pressedRow_ && !longPressFired_;
  pressedRow_ = -1;
  event->accept();
  if (!click) return;
  const Qt::KeyboardModifiers held = event->modifiers();
  emit rowClicked(row, ClickModifiers{held.testFlag(Qt::ShiftModifier),
                                      held.testFlag(Qt::ControlModifier) || held.testFlag(Qt::MetaModifier)});
}

void MapListView::mouseMoveEvent(QMouseEvent* event) {
  const int row = indexAt(event->position().toPoint()).row();
  // Leaving the pressed row cancels the long press for good, as only a new press starts the timer.
  if (row != pressedRow_) longPress_.stop();
  hoverRow(row);
  event->accept();
}

void MapListView::leaveEvent(QEvent* event) {
  // The overlay widgets are children of the viewport: moving onto them is not leaving the row.
  if (!viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()))) hoverRow(-1);
  QListView::leaveEvent(event);
}

void MapListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The options button sits at the card's right edge, which moves with the width, so it is placed
  // again after the base class has handled the new size.
  placeOverlay();
}

void MapListView::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  // Scrolling moves another row under the pointer, so the overlay is hidden until the next mouse
  // move finds the row.
  hoverRow(-1);
}

} // namespace corvane
