/*
 * Lets the user pick a node's icons from a scrolling grid and shows the picked ones as removable
 * chips. The widgets are built before the dialog object exists and are then found again by object
 * name or type. `chosen_` is the single source of truth: a click on a cell or chip replaces the
 * list, and `showChosen()` then brings status text, chips and cells in line with it. The list
 * reaches the caller only through "Done", which copies it before closing.
 */
#include "editor/editors/ui/node_icons_editor.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/flow_layout.h"
#include "editor/editors/node_icons.h"
#include "editor/editors/ui/editor_pictures.h"
#include "editor/editors/ui/icon_cell.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int editorWidth = 420;
constexpr int gridSpacing = 4;

// As many cells of `side` as a row of the editor holds beside the grid's scroll bar.
int gridColumns(int side) {
  const QMargins padding = AppDialog::contentPadding(true, true);
  const int scrollBar = qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int row = editorWidth - padding.left() - padding.right() - scrollBar;
  // The last cell needs no gap after it, so one gap is added to the row: with a side of 54 and a
  // row of 350, 354 / 58 gives 6 cells, which take 344. At least 1 is returned, as the caller
  // divides by it.
  return std::max(1, (row + gridSpacing) / (side + gridSpacing));
}

// The constructor looks up the status label, the chip area and the buttons by the object names set
// here, so a rename has to be made in both places.
AppDialog::Options editorOptions() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* status = new QLabel;
  status->setObjectName(QStringLiteral("node_icons_status"));
  column->addWidget(status);
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("node_icons_chips"));
  new FlowLayout(chips, 6, 6);
  chips->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chips);

  auto* grid = new QWidget;
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(gridSpacing);
  const QStringList offered = offeredIcons();
  const int columns = gridColumns(IconCell::sideFor(grid->font()));
  // Cells fill row by row: with 6 columns, the icon at index 8 goes to row 1, column 2.
  for (int i = 0; i < offered.size(); ++i) gridLayout->addWidget(new IconCell(offered[i]), i / columns, i % columns);
  // The first row after the last used one takes the spare height, so the cells stay packed at the
  // top: 20 icons in 6 columns fill rows 0 to 3, and (20 + 5) / 6 = 4 is stretched.
  gridLayout->setRowStretch(int(offered.size() + columns - 1) / columns, 1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("node_icons_grid"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(grid);
  column->addWidget(scrollEdgeDivider(scroll));
  column->addWidget(scroll, 1);

  auto* smiley = new QLabel;
  smiley->setPixmap(smileyPicture(20, body->palette().color(QPalette::Highlight)).pixmap(20, 20));
  smiley->setContentsMargins(0, 0, 10, 0);
  AppDialog::Options options;
  options.title = QStringLiteral("Node Icons");
  options.titleWidget = smiley;
  options.content = body;
  options.closeButton = true;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("node_icons_cancel")),
                     filledButton(QStringLiteral("Done"), QStringLiteral("node_icons_done"))};
  return options;
}

} // namespace

NodeIconsEditor::NodeIconsEditor(QStringList icons, QWidget* parent)
    : AppDialog(editorOptions(), parent), chosen_(std::move(icons)) {
  setObjectName(QStringLiteral("node_icons_editor"));
  status_ = findChild<QLabel*>(QStringLiteral("node_icons_status"));
  chips_ = findChild<QWidget*>(QStringLiteral("node_icons_chips"));
  chipFlow_ = static_cast<FlowLayout*>(chips_->layout());
  cells_ = findChildren<IconCell*>();
  // `clicked` and not `toggled`: `showChosen()` calls `setChecked()`, which emits `toggled`, and a
  // refresh would then count as a tap.
  for (IconCell* cell : cells_) connect(cell, &IconCell::clicked, this, [this, cell] { tap(cell->name()); });
  connect(findChild<QPushButton*>(QStringLiteral("node_icons_cancel")), &QPushButton::clicked, this, &QDialog::reject);
  connect(findChild<QPushButton*>(QStringLiteral("node_icons_done")), &QPushButton::clicked, this, [this] {
    done_ = chosen_;
    accept();
  });
  setMaximumWidth(editorWidth);
  if (parent) {
    // Three quarters of the window's height within limits: 1000 gives 750, cut to 600, and 400
    // gives 300, raised to 360.
    const int height = std::clamp(int(parent->window()->height() * 0.75), 360, 600);
    setMaximumHeight(height);
    resize(editorWidth, height);
  }
  showChosen();
}

void NodeIconsEditor::tap(const QString& name) {
  chosen_ = toggledIcon(chosen_, name);
  showChosen();
}

void NodeIconsEditor::showChosen() {
  status_->setText(iconsStatusText(chosen_.size()));
  // All chips are rebuilt at each change. `takeAt()` hands over the layout item, which is deleted
  // here, while its widget has to be released separately.
  while (QLayoutItem* item = chipFlow_->takeAt(0)) {
    // The chip may be the one whose click is being handled right now, so it must outlive this
    // call.
    item->widget()->deleteLater();
    delete item;
  }
  const QColor ink = palette().color(QPalette::WindowText);
  for (const QString& name : chosen_) {
    auto* chip = new QToolButton(chips_);
    chip->setObjectName(QStringLiteral("icon_chip_") + name);
    chip->setText(iconLabel(name));
    chip->setIcon(nodeIconPicture(name, 16, ink));
    chip->setIconSize(QSize(16, 16));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont small = chip->font();
    small.setPixelSize(11);
    chip->setFont(small);
    chip->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 8px; "
                       "padding: 3px 8px; }"));
    chip->setToolTip(iconLabel(name));
    // The name is captured by value, because the loop's reference points into `chosen_`, which
    // `tap()` replaces.
    connect(chip, &QToolButton::clicked, this, [this, name] { tap(name); });
    chipFlow_->addWidget(chip);
  }
  chips_->setVisible(!chosen_.isEmpty());
  for (IconCell* cell : cells_) {
    // A click has already flipped the cell's own check mark; setting it from the list puts it back
    // if the list did not take the icon.
    cell->setChecked(chosen_.contains(cell->name()));
    cell->setEnabled(iconCanBeTapped(chosen_, cell->name()));
  }
}

// An empty list inside the optional means that "Done" was pressed with no icon chosen, whereas an
// empty optional means that nothing was confirmed.
QCoro::Task<std::optional<QStringList>> editNodeIcons(QWidget* parent, QStringList icons) {
  return closedDialogResult<std::optional<QStringList>>(
      new NodeIconsEditor(std::move(icons), parent), [](const NodeIconsEditor& editor) { return editor.done(); },
      std::nullopt);
}

} // namespace corvane
