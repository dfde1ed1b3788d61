#pragma once

#include "editor/actions/editor_clipboard.h"
#include "editor/actions/ui/node_action_page.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"

#include <QStringList>

#include <optional>

namespace corvane::test {

// The editor page as the node actions see it, showing the first sheet of one map: its document is
// read from the provider on every call, as the page follows the provider.
class FakeNodeActionPage : public NodeActionPage {
 public:
  FakeNodeActionPage(UndoHistories& histories, EditorClipboard& clipboard, QString mapId)
      : histories_(histories), clipboard_(clipboard), mapId_(std::move(mapId)) {
    widget.resize(800, 600);
    widget.show();
  }

  QWidget* pageWidget() override { return &widget; }
  UndoHistories& histories() override { return histories_; }
  const MapDocument& document() const override {
    shown_ = shownDocument ? *shownDocument : histories_.documents().document(mapId_);
    return shown_;
  }
  int sheetIndex() const override { return 0; }
  NodeMeasurer& measurer() override { return *measuring; }
  EditorClipboard& clipboard() override { return clipboard_; }
  void showMessage(const QString& text) override { messages << text; }
  void showActionMessage(const QString& text, const QString& actionLabel, std::function<void()> action) override {
    messages << text + QStringLiteral(" [") + actionLabel + QLatin1Char(']');
    messageAction = std::move(action);
  }
  void setSelectedNodeId(std::optional<QString> nodeId) override { selectedNodeId = std::move(nodeId); }
  bool pasteMovePending() const override { return movePending; }
  void markPasteMovePending() override { movePending = true; }

  QWidget widget;
  QStringList messages;
  std::function<void()> messageAction;
  std::optional<QString> selectedNodeId = QStringLiteral("a");
  bool movePending = false;
  NodeMeasurer* measuring = &NodeMeasurer::defaultInstance();
  // Replaces the document the page holds, as if it had been reloaded without some node.
  std::optional<MapDocument> shownDocument;

 private:
  UndoHistories& histories_;
  EditorClipboard& clipboard_;
  QString mapId_;
  mutable MapDocument shown_;
};

} // namespace corvane::test
