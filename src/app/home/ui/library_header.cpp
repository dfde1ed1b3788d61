/*
 * Builds the header widgets of the map library and turns clicks on them into signals, so their
 * owner decides what a click leads to. The constructors create the child widgets once and wire
 * them up. After that, state comes in from outside through the setters and
 * MapSelectionBar::update(), since the widgets do not look up the map count, the selection or the
 * sort order themselves. A click therefore changes no label here; the owner acts on the signal and
 * then passes the new state back in.
 */
#include "app/home/ui/library_header.h"

#include "app/home/map_sort_order.h"
#include "app/frame/buttons.h"
#include "app/home/ui/home_icons.h"

#include <QActionGroup>
#include <QHBoxLayout>

namespace corvane {

namespace {

// The icon is drawn from the parent's palette, so the parent must not be null. The button style is
// not set here: a button that never goes through setLabelled() keeps Qt's default, which shows the
// icon alone.
QToolButton* headerButton(const QString& objectName, HomeIcon icon, const QString& label, const QString& tooltip,
                          QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setIcon(homeIcon(icon, parent->palette()));
  button->setIconSize(QSize(20, 20));
  button->setText(label);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setMinimumHeight(36);
  return button;
}

// The text stays on the button in both styles, so switching back and forth needs no label to be
// passed again.
void setLabelled(QToolButton* button, bool labelled) {
  button->setToolButtonStyle(labelled ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

} // namespace

LibraryActionBar::LibraryActionBar(bool showExportEntry, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("library_header"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 10, 12, 10);
  row->setSpacing(6);
  auto* title = new QLabel(QStringLiteral("Corvane"));
  title->setObjectName(QStringLiteral("library_title"));
  setHeadingFont(title, 1.45);
  // The title has the only stretch factor in the row, so it takes the spare width and keeps the
  // buttons at the right edge.
  row->addWidget(title, 1);

  // New map is filled with the Highlight colour, so its icon gets a copy of the palette in which
  // WindowText is HighlightedText. The bar's own palette stays as it is.
  const QPalette onAccent = [&] {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    return p;
  }();
  newMap_ = headerButton(QStringLiteral("btn_new_map"), HomeIcon::plus, QStringLiteral("New map"), QStringLiteral("New map"), this);
  newMap_->setIcon(homeIcon(HomeIcon::plus, onAccent));
  newMap_->setAutoRaise(false);
  // The colours are written into the style sheet as text while the bar is being built, so they are
  // fixed from then on.
  newMap_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                        "padding: 4px 14px 4px 10px; font-weight: 600; }"
                                        "QToolButton:hover { background: %3; }")
                             .arg(palette().color(QPalette::Highlight).name(),
                                  palette().color(QPalette::HighlightedText).name(),
                                  palette().color(QPalette::Highlight).lighter(110).name()));
  import_ = headerButton(QStringLiteral("btn_import"), HomeIcon::download, QStringLiteral("Import"),
                         QStringLiteral("Import a map (.mm, .xmind or shared .cvshare)"), this);
  // With an empty label and no call to setLabelled(), this stays an icon button at any width, and
  // the tooltip is what names it.
  auto* analyse = headerButton(QStringLiteral("btn_analyse_project"), HomeIcon::schema, QString(),
                               QStringLiteral("Analyse a project"), this);
  auto* more = headerButton(QStringLiteral("btn_library_overflow"), HomeIcon::more, QString(), QStringLiteral("More"), this);
  // InstantPopup opens the menu on the press itself, so this button needs no clicked connection.
  more->setPopupMode(QToolButton::InstantPopup);
  more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  for (QToolButton* button : {newMap_, import_, analyse, more}) row->addWidget(button);
  connect(newMap_, &QToolButton::clicked, this, &LibraryActionBar::newMapRequested);
  connect(import_, &QToolButton::clicked, this, &LibraryActionBar::importRequested);
  connect(analyse, &QToolButton::clicked, this, &LibraryActionBar::analyseRequested);

  // setMenu() does not take ownership, so the menu is made a child of its button and is deleted
  // with it.
  more_ = new QMenu(more);
  more_->setObjectName(QStringLiteral("library_overflow_menu"));
  const auto entry = [this](const QString& key, const QString& value, const QString& label, const QIcon& icon) {
    QAction* action = more_->addAction(icon, label);
    action->setObjectName(key);
    action->setData(value);
    return action;
  };
  // Without the export entry export_ stays null, which setHasMaps() checks for.
  if (showExportEntry) {
    export_ = entry(QStringLiteral("btn_export_maps"), QStringLiteral("export_maps"), QStringLiteral("Export maps to a folder"),
                    homeIcon(HomeIcon::upload, palette()));
    connect(export_, &QAction::triggered, this, &LibraryActionBar::exportRequested);
  }
  connect(entry(QStringLiteral("btn_template"), QStringLiteral("template"), QStringLiteral("Start from a template"), {}),
          &QAction::triggered, this, &LibraryActionBar::templateRequested);
  // The doubled ampersand shows as a single one; a lone ampersand would mark a keyboard shortcut
  // letter instead.
  connect(entry(QStringLiteral("btn_quick_start"), QStringLiteral("quick_start"), QStringLiteral("Features && setup"), {}),
          &QAction::triggered, this, &LibraryActionBar::quickStartRequested);
  connect(entry(QStringLiteral("btn_settings"), QStringLiteral("settings"), QStringLiteral("Settings"), {}),
          &QAction::triggered, this, &LibraryActionBar::settingsRequested);
  more->setMenu(more_);
  // Both calls need the buttons and the menu entry to exist. Export starts disabled until the
  // owner reports that there are maps.
  setCompact(false);
  setHasMaps(false);
}

void LibraryActionBar::setCompact(bool compact) {
  setLabelled(newMap_, !compact);
  setLabelled(import_, !compact);
}

void LibraryActionBar::setHasMaps(bool hasMaps) {
  if (export_) export_->setEnabled(hasMaps);
}

MapSelectionBar::MapSelectionBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("selection_bar"));
  setAutoFillBackground(true);
  // Auto-fill paints with the Window colour, so that role carries the tint. An alpha of 40 out of
  // 255 is about 16 percent, which lets the background show through.
  QPalette tinted = palette();
  QColor band = tinted.color(QPalette::Highlight);
  band.setAlpha(40);
  tinted.setColor(QPalette::Window, band);
  setPalette(tinted);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("selection_cancel"));
  close->setToolTip(QStringLiteral("Cancel selection"));
  close->setIcon(homeIcon(HomeIcon::close, palette()));
  close->setIconSize(QSize(20, 20));
  close->setAutoRaise(true);
  row->addWidget(close);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("selection_count"));
  setHeadingFont(count_, 1.2);
  row->addWidget(count_, 1);
  all_ = new QToolButton;
  all_->setObjectName(QStringLiteral("selection_all"));
  all_->setAutoRaise(true);
  all_->setIconSize(QSize(20, 20));
  row->addWidget(all_);
  export_ = filledButton(QStringLiteral("Export"), QStringLiteral("selection_export"));
  export_->setIcon(homeIcon(HomeIcon::upload, palette(), palette().color(QPalette::HighlightedText)));
  row->addWidget(export_);
  connect(close, &QToolButton::clicked, this, &MapSelectionBar::cancelRequested);
  // One button serves both requests. The flag is read at the moment of the click, so the choice
  // follows the last update() and matches the label on show.
  connect(all_, &QToolButton::clicked, this, [this] {
    if (allSelected_) {
      emit deselectAllRequested();
    } else {
      emit selectAllRequested();
    }
  });
  connect(export_, &QPushButton::clicked, this, &MapSelectionBar::exportRequested);
}

// Fills in the count and the Select all button, which have no text before the first call. The name
// hides QWidget::update(), so a plain repaint has to be asked for with the class name in front.
void MapSelectionBar::update(qsizetype count, bool allSelected, bool compact) {
  allSelected_ = allSelected;
  count_->setText(QString::number(count) + QStringLiteral(" selected"));
  const QString label = allSelected ? QStringLiteral("Deselect all") : QStringLiteral("Select all");
  all_->setText(label);
  // In compact mode only the icon is visible, so the label moves into the tooltip; otherwise the
  // text is on the button and the tooltip is cleared.
  all_->setToolTip(compact ? label : QString());
  all_->setIcon(homeIcon(allSelected ? HomeIcon::deselect : HomeIcon::selectAll, palette()));
  all_->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  export_->setEnabled(count > 0);
}

MapSortControl::MapSortControl(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("btn_map_sort"));
  setToolTip(QStringLiteral("Sort maps"));
  setIcon(homeIcon(HomeIcon::sort, palette()));
  setIconSize(QSize(18, 18));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setPopupMode(QToolButton::InstantPopup);
  setAutoRaise(true);
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("map_sort_menu"));
  auto* group = new QActionGroup(menu);
  for (MapSort sort : kMapSorts) {
    // Checkable entries keep the check mark's width in front of every label.
    QAction* action = menu->addAction(mapSortLabel(sort));
    action->setObjectName(QStringLiteral("map_sort_") + enumName(sort));
    action->setCheckable(true);
    group->addAction(action);
    // triggered comes from a user's choice and not from setChecked(), so setCurrent() can move the
    // check mark without emitting sortChosen again.
    connect(action, &QAction::triggered, this, [this, sort] { emit sortChosen(sort); });
    // Entries are appended in the order of kMapSorts, and setCurrent() relies on that to pair them
    // by index.
    entries_.append(action);
  }
  setMenu(menu);
  setCurrent(MapSort::lastOpened);
}

// The menu moves its check mark as soon as an entry is chosen, but the button's text changes only
// here, so the owner must call this after sortChosen.
void MapSortControl::setCurrent(MapSort sort) {
  setText(mapSortLabel(sort));
  for (qsizetype i = 0; i < entries_.size(); ++i) entries_[i]->setChecked(kMapSorts[size_t(i)] == sort);
}

} // namespace corvane
