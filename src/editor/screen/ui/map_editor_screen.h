#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "editor/screen/ui/map_editor_services.h"
#include "view/ui/canvas/kept_edge_layers.h"

class QLabel;
class QStackedWidget;
class QToolButton;

namespace corvane {

class MapEditorCanvas;
class MessageBarHost;
class SheetTabs;
struct MapDocument;

// The screen that edits one map: the app bar (back, title, sheet tabs, auto-align, undo and redo, the map's AI menu,
// settings, map info) over the canvas page of the shown sheet. It follows the map's cached document: every change it
// makes is pushed onto the map's history, which has the document read again, and the screen shows the new one.
class MapEditorScreen : public QWidget {
  Q_OBJECT
 public:
  MapEditorScreen(MapEditorServices services, QString mapId, QString title, QWidget* parent = nullptr);
  ~MapEditorScreen() override;

  const QString& mapId() const { return mapId_; }
  int shownSheetIndex() const { return shownSheetIndex_; }
  // The canvas page of the shown sheet, or null while there is none.
  MapEditorCanvas* canvasPage() const;
  SheetTabs* sheetTabs() const;
  MessageBarHost& messages() { return *messages_; }
  // The back button: leaves the screen unless the canvas page holds a selection, which it clears instead.
  void goBack();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeAppBar();
  QToolButton* commandButton(const char* name, const QString& tooltip, const QIcon& icon);
  QToolButton* makeAiMenuButton();
  QCoro::Task<> openAiMenu(QToolButton* anchor);
  void start();
  // `changedNodeIds`: the only nodes the document's notices since the last refresh named as changed;
  // none when they did not name them.
  void refresh(const std::optional<QSet<QString>>& changedNodeIds = std::nullopt);
  // The refresh the document's change notices queued, now.
  void refreshIfQueued();
  void showState(const QString& message);
  void showDocument(const MapDocument& document, const std::optional<QSet<QString>>& changedNodeIds = std::nullopt);
  void showTabs(const MapDocument& document);
  void selectSheet(int index);
  void autoAlign();
  void openMapInfo();
  // Drops the canvas page and the status area around it.
  void dropPage();
  // Shows the sheet `sheetId` once the map has it (an analysis of another lens makes it soon).
  void showSheetWhenThere(const QString& sheetId);

  MapEditorServices services_;
  QString mapId_;
  QString title_;
  std::optional<QString> lastViewedSheetId_;
  bool lastViewedSheetRead_ = false;
  bool initialSheetApplied_ = false;
  int selectedSheetIndex_ = 0;
  int shownSheetIndex_ = -1;
  bool refreshQueued_ = false;
  std::optional<QSet<QString>> queuedChanges_; // named by every notice since the refresh was queued
  int writeFailures_ = 0;

  MessageBarHost* messages_;
  QToolButton* back_;
  QLabel* titleLabel_;
  QWidget* tabsHolder_;
  QPointer<SheetTabs> tabs_;
  QList<QToolButton*> documentCommands_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* stateMessage_;
  QPointer<MapEditorCanvas> page_;
  // What stands in the body for the page: the page itself or the analysis status area around it.
  QPointer<QWidget> pageHolder_;
  std::optional<QString> pendingSheetId_;
  KeptEdgeLayers ownEdgeLayers_; // of the sheets shown last, for a tab chosen back, when none are shared
};

} // namespace corvane
