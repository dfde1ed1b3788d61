#pragma once

#include <QWidget>

#include <functional>

class QPainter;
class QPushButton;

namespace corvane {

class ErrorDetailsBlock;

// A failure as the user reads it: an error icon and one sentence; when the technical detail says
// something else, a "Show details" / "Hide details" button (keyed by the caller) opens it below.
// Both are shown as written, never as markup, since a server's words may hold anything.
class ErrorMessagePanel : public QWidget {
  Q_OBJECT
 public:
  ErrorMessagePanel(const std::function<void(QPainter&)>& drawIcon, const QString& message, const QString& details,
                    const QString& detailsKey, QWidget* parent = nullptr);

  bool detailsShown() const { return detailsShown_; }
  void setDetailsShown(bool shown);

 private:
  QPushButton* toggle_ = nullptr;
  ErrorDetailsBlock* details_ = nullptr;
  bool detailsShown_ = false;
};

} // namespace corvane
