#pragma once

#include "app/home/map_selection.h"
#include "app/home/ui/home_services.h"

#include <QStackedWidget>
#include <QWidget>

#include <memory>

class QLabel;

namespace corvane {

class ClipboardChip;
class EmptyLibraryView;
class LibraryActionBar;
class MapListModel;
class MapListView;
class MapSelectionBar;
class MapSortControl;
class MessageBarHost;
class SortedMapList;

// The library of maps: the first screen once the database is unlocked, and the way to every
// other one. Header and body are rebuilt from the sorted list, the sort, the clipboard and the
// selection whenever one of them changes.
class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(HomeDependencies dependencies, QWidget* parent = nullptr);
  ~HomeScreen() override;

  HomeDependencies& dependencies() { return dependencies_; }
  SortedMapList& library() { return *library_; }
  MessageBarHost& messages() { return *messages_; }
  MapListView* listView() const { return listView_; }
  const MapSelection& selection() const { return selection_; }
  bool compact() const { return width() < 420; }
  // Still on screen: an action that awaited something goes on only then.
  bool shown() const { return isVisible(); }

  // Reads the library again after a change made from here.
  void refreshList();
  void tell(const QString& message);
  HomeScreenContext context();

  void enterSelection(const std::optional<QString>& id = std::nullopt);
  void toggleSelection(const QString& id);
  void selectRange(const QString& clickedId);
  void selectAll();
  void deselectAll();
  void clearSelection();

  void openTemplatePicker();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void applySelection();
  void placeClipboardChip();
  void scheduleAutoUpdateCheck();
  void onRowClicked(int row, ClickModifiers modifiers);
  void onOptionChosen(int row, const QString& value);
  void exportSelected();

  HomeDependencies dependencies_;
  std::unique_ptr<SortedMapList> library_;
  MapSelection selection_;
  bool autoCheckScheduled_ = false;

  MessageBarHost* messages_;
  QStackedWidget* header_;
  LibraryActionBar* actionBar_;
  MapSelectionBar* selectionBar_;
  MapSortControl* sortControl_;
  QWidget* sortRow_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* error_;
  EmptyLibraryView* empty_;
  MapListModel* model_;
  MapListView* listView_;
  ClipboardChip* clipboardChip_;
};

} // namespace corvane
