#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace corvane {

// A padded row in the Find papers dialog with a text and, when `retry` is given, a "Retry"
// text button that calls it.
class FindPapersMessage : public QWidget {
  Q_OBJECT
 public:
  FindPapersMessage(const QString& text, std::function<void()> retry = {}, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  QLabel* label_ = nullptr;
  QPushButton* retry_ = nullptr;
};

} // namespace corvane
