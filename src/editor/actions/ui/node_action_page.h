#pragma once

#include "editor/actions/node_edit_context.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class AppDatabase;
class EditorClipboard;
class MapDocumentProvider;
class UndoHistories;

// What a node action needs of the editor page that started it. The page is a widget (or lives
// exactly as long as one): an action keeps a `QPointer` to `pageWidget()` across every wait and
// ends silently once it is gone or hidden, before it touches anything else of the page.
class NodeActionPage {
 public:
  virtual ~NodeActionPage() = default;

  // Editors and confirmations open over this widget.
  virtual QWidget* pageWidget() = 0;
  virtual UndoHistories& histories() = 0;
  // The page's current map document and the index of the sheet it shows.
  virtual const MapDocument& document() const = 0;
  virtual int sheetIndex() const = 0;
  virtual NodeMeasurer& measurer() = 0;
  // The shown sheet's nodes with their measurer, as an edit of one of them needs them.
  virtual NodeEditContext editContext() { return nodeEditContext(document(), sheetIndex(), measurer()); }
  virtual EditorClipboard& clipboard() = 0;
  virtual void showMessage(const QString& text) = 0;
  // The message with one action (e.g. "Undo"); the page keeps `action` until the message goes.
  virtual void showActionMessage(const QString& text, const QString& actionLabel, std::function<void()> action) = 0;
  // The node the page shows as selected; none clears the selection.
  virtual void setSelectedNodeId(std::optional<QString> nodeId) = 0;
  // Set once a cut was pasted as a move, until the page receives the reloaded map: Paste is not
  // offered meanwhile, so a branch cannot be moved twice from a stale document.
  virtual bool pasteMovePending() const = 0;
  virtual void markPasteMovePending() = 0;
};

// Whether the page behind `guard` is still on screen.
bool pageShown(const QPointer<QWidget>& guard);

} // namespace corvane
