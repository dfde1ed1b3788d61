#pragma once

#include <QLabel>
#include <QWidget>

namespace corvane {

class EditorClipboard;

// The reminder of a copied or cut branch waiting to be pasted, with Cancel to drop it. Hidden
// while the clipboard is empty.
class ClipboardChip : public QWidget {
  Q_OBJECT
 public:
  ClipboardChip(EditorClipboard& clipboard, bool insideMap, QWidget* parent = nullptr);

  QString text() const { return label_->text(); }
  // The width that shows the text on one line.
  int oneLineWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  EditorClipboard& clipboard_;
  bool insideMap_;
  QLabel* label_;
  QWidget* cancel_;
};

} // namespace corvane
