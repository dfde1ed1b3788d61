#pragma once

#include "settings/map_sort_notifier.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace corvane {

// Below this width the header's labelled buttons become icon buttons.
inline constexpr int kCompactWidth = 420;

// The header outside selection mode: the product name, New map, Import, Analyse a project and
// the More menu.
class LibraryActionBar : public QWidget {
  Q_OBJECT
 public:
  explicit LibraryActionBar(bool showExportEntry, QWidget* parent = nullptr);

  void setCompact(bool compact);
  // "Export maps to a folder" needs at least one map.
  void setHasMaps(bool hasMaps);
  QMenu* moreMenu() const { return more_; }

 signals:
  void newMapRequested();
  void importRequested();
  void analyseRequested();
  void exportRequested();
  void templateRequested();
  void quickStartRequested();
  void settingsRequested();

 private:
  QToolButton* newMap_;
  QToolButton* import_;
  QMenu* more_;
  QAction* export_ = nullptr;
};

// The header in selection mode: Cancel selection, the count, Select all / Deselect all and
// Export.
class MapSelectionBar : public QWidget {
  Q_OBJECT
 public:
  explicit MapSelectionBar(QWidget* parent = nullptr);

  void update(qsizetype count, bool allSelected, bool compact);

 signals:
  void cancelRequested();
  void selectAllRequested();
  void deselectAllRequested();
  void exportRequested();

 private:
  QLabel* count_;
  QToolButton* all_;
  QPushButton* export_;
  bool allSelected_ = false;
};

// "Sort maps": the current sort's label with a menu of the four sorts.
class MapSortControl : public QToolButton {
  Q_OBJECT
 public:
  explicit MapSortControl(QWidget* parent = nullptr);

  void setCurrent(MapSort sort);

 signals:
  void sortChosen(MapSort sort);

 private:
  QList<QAction*> entries_;
};

} // namespace corvane
