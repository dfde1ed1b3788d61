#pragma once

#include "editor/screen/ui/analysis_editor_hooks.h"
#include "model/map_node.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane {

class ChatControllers;
class ClipboardService;
class EditorClipboard;
struct ExtendAiServices;
class EmbeddingProgressNotifier;
class FindInMapControllers;
class KeptEdgeLayers;
class SheetMeasurers;
class UndoHistories;
class UrlLauncher;

// What the map editor works with, owned by the composition root: the maps' histories (with the database and the cached
// documents they reach), the application-wide editor clipboard, and the screens the editor leads to.
struct MapEditorServices {
  UndoHistories& histories;
  EditorClipboard& clipboard;
  SheetMeasurers& measurers;
  UrlLauncher* urlLauncher = nullptr;
  // Pushes the settings screen on its AI tab, with `diagnose` running the connection test once
  // shown (an AI failure's "Run diagnostics"); completes once it has closed. Empty: not available.
  std::function<QCoro::Task<>(QWidget* from, bool diagnose)> openAiSettings;
  // The find-in-map search per (map, sheet) and the application's embedding progress; without
  // them the canvas has no find bar.
  FindInMapControllers* find = nullptr;
  EmbeddingProgressNotifier* embeddingProgress = nullptr;
  // Opens the share dialog for the branches under `anchorNodeIds`; `nodeTitle` is the node's own
  // trimmed text, none when it has none. Empty: the node menu's sharing stays disabled.
  std::function<QCoro::Task<>(QWidget* from, QString mapId, QString mapTitle, QStringList anchorNodeIds,
                              std::optional<QString> nodeTitle)>
      shareBranch;

  // The AI on the map (settings, job registry, client, article agent, grounding). Null: the AI
  // entries say that AI is not available.
  std::shared_ptr<const ExtendAiServices> ai;
  // The chat controllers by chat key, for the chat about the map or a node. Null: chatting says
  // that AI is not available.
  ChatControllers* chats = nullptr;

  // Whether article data is switched on, read each time a node menu opens. Empty: read as off.
  std::function<bool()> articleDataOn;
  // Opens the Find papers dialog for `node` over the sheet's nodes; completes once it closed.
  // Empty: the node menus' Find papers stays disabled.
  std::function<QCoro::Task<>(QWidget* from, MapNode node, QList<MapNode> sheetNodes)> findPapers;
  // The system clipboard, for copying an AI reply. Null: there is nothing to copy to.
  ClipboardService* systemClipboard = nullptr;
  // The connector images of the sheets shown last, kept across screens so that a map opened again
  // paints its first frame from them. Null: each screen keeps its own.
  KeptEdgeLayers* edgeLayers = nullptr;
  // What the codebase analysis shows and offers in the editor; every slot empty without it.
  AnalysisEditorHooks analysis;
};

} // namespace corvane
