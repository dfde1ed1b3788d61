#pragma once

#include <QLabel>
#include <QWidget>

namespace corvane {

class EditorClipboard;
class ClipboardChipText;

// The line that tells what the editor clipboard holds: the copy or cut icon, what was copied or cut
// and how to paste it (cut with an ellipsis when too long), and Cancel to drop it. Hidden while the
// clipboard is empty. `insideMap`: shown on a map's editor rather than the library.
class ClipboardChip : public QWidget {
  Q_OBJECT
 public:
  ClipboardChip(EditorClipboard& clipboard, bool insideMap, QWidget* parent = nullptr);

  // The whole text, however much of it shows.
  QString text() const { return text_; }
  // The width that shows the whole text on one line.
  int oneLineWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  EditorClipboard& clipboard_;
  bool insideMap_;
  QString text_;
  QLabel* icon_;
  ClipboardChipText* label_;
  QWidget* cancel_;
};

} // namespace corvane
