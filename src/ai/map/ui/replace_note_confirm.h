#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace corvane {

// The strip under a research reply that awaits review: "Replace existing note with this AI
// response?" with Keep existing and Replace note, in one row from 420 px, else the text above the
// buttons.
class ReplaceNoteConfirm : public QWidget {
  Q_OBJECT
 public:
  ReplaceNoteConfirm(std::function<void()> keep, std::function<void()> replace, QWidget* parent = nullptr);

  static constexpr int oneRowMinimumWidth = 420;
  bool isOneRow() const { return oneRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange(bool oneRow);

  QBoxLayout* layout_ = nullptr;
  QLabel* text_ = nullptr;
  QWidget* buttons_ = nullptr;
  bool oneRow_ = true;
};

} // namespace corvane
