#pragma once

#include <QApplication>
#include <memory>

#include "app/frame/message_bar.h"
#include "app/frame/page_stack.h"
#include "articles/search/embedding_progress.h"
#include "articles/search/text_match_search.h"
#include "commands/commands_fixture.h"
#include "editor/actions/editor_clipboard.h"
#include "editor/screen/find_in_map_controllers.h"
#include "editor/screen/sheet_measurers.h"
#include "editor/screen/ui/map_editor_canvas.h"
#include "editor/screen/ui/map_editor_screen.h"
#include "recording_url_launcher.h"
#include "view/ui/canvas/kept_edge_layers.h"

namespace corvane {
class EntryPopup;
}

namespace corvane::test {

// The map editor over a real encrypted database holding the commands fixture's map "m", shown as a page of a page stack
// over a home page.
class MapEditorScreenFixture : public CommandsFixture {
 protected:
  ~MapEditorScreenFixture() override;

  MapEditorScreen& open(const QString& mapId = QStringLiteral("m"), const QString& title = QStringLiteral("Passed in"));
  void closeWindow();
  // Map "two" with the sheets "s1" ("First") and "s2" ("Second"), each with a root and a child:
  // "r1" with "c1", "r2" with "c2".
  void insertTwoSheetMap();
  // Lets the screen follow what was pushed and read.
  static void settle();
  MapEditorCanvas& page();
  // Where an AI screen is opened from: a node's context menu, the AI menu of its action bar, or
  // the map AI menu.
  enum class MenuOpener { nodeMenu, actionBar, mapMenu };
  // Clicks the entry `key` of `popup`, which must be there and enabled.
  void choose(EntryPopup* popup, const QString& key);
  // Opens the menu of `opener` (for node `nodeId`) and picks `key` in it.
  void pickFrom(MenuOpener opener, const QString& nodeId, const QString& key);
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return stack->findChild<T*>(name);
  }
  QString message() const { return screen->messages().currentMessage(); }

  EditorClipboard clipboard;
  SheetMeasurers measurers;
  KeptEdgeLayers edgeLayers;
  // Set before `open` to give the editor a share slot.
  decltype(MapEditorServices::shareBranch) shareBranch;
  // Set before `open` to give the editor its AI services and a way to the AI settings.
  std::shared_ptr<const ExtendAiServices> ai;
  // Set before `open`, beside `ai`, to give the editor its chats.
  ChatControllers* chats = nullptr;
  // Set before `open` to give the editor a clipboard for AI replies.
  ClipboardService* systemClipboard = nullptr;
  decltype(MapEditorServices::openAiSettings) openAiSettings;
  // The article-data switch the node menus read, and the Find papers opener (set before `open`).
  bool articleDataOn = false;
  decltype(MapEditorServices::findPapers) findPapers;
  // Set before `open` to give the editor what the codebase analysis puts into it.
  AnalysisEditorHooks analysis;
  RecordingUrlLauncher links;
  EmbeddingProgressNotifier progress;
  FindInMapControllers searches{
      [](const QString&, const QString&) { return std::make_unique<TextMatchSearch>(); },
      [this](const QString& mapId, const QString& sheetId) { return documents.document(mapId).nodesOnSheet(sheetId); },
      progress};
  std::unique_ptr<QWidget> window;
  PageStack* stack = nullptr;
  QPointer<MapEditorScreen> screen;
};

} // namespace corvane::test
