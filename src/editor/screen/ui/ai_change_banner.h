#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace corvane {

// The line over the map after an AI change: how many nodes it changed on this sheet, and whether
// to keep the change ("Keep": the edits stay, the highlight goes) or undo it.
class AiChangeBanner : public QWidget {
  Q_OBJECT
 public:
  AiChangeBanner(std::function<void()> keep, std::function<void()> undo, QWidget* parent = nullptr);

  void setCount(int changedNodes);
  // Undo is withheld while another edit lies on top of the AI change.
  void setUndoOffered(bool offered);
  bool undoOffered() const;
  QString text() const;

  // "1 AI change — keep or undo?", "3 AI changes — keep or undo?".
  static QString textFor(int changedNodes);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* label_;
  QPushButton* undoButton_;
};

} // namespace corvane
