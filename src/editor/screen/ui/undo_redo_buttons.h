#pragma once

#include <QString>
#include <QWidget>

class QToolButton;

namespace corvane {

class UndoHistories;
class UndoHistory;

// "Undo: " and the label of the entry undo would take back, else "Nothing to undo".
QString undoTooltip(const UndoHistory& history);
// "Redo: " and the label of the entry redo would bring back, else "Nothing to redo".
QString redoTooltip(const UndoHistory& history);

// The undo and redo buttons of one map, following its history.
class UndoRedoButtons : public QWidget {
  Q_OBJECT
 public:
  UndoRedoButtons(UndoHistories& histories, QString mapId, QWidget* parent = nullptr);
  ~UndoRedoButtons() override;

  QToolButton* undoButton() const { return undo_; }
  QToolButton* redoButton() const { return redo_; }

 private:
  void refresh();

  UndoHistories& histories_;
  QString mapId_;
  UndoHistory& history_;
  int listener_;
  QToolButton* undo_;
  QToolButton* redo_;
};

} // namespace corvane
