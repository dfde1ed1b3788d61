#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

class ErrorDetailsBlock;

// A failure as the user reads it: an error icon and one sentence; when the technical detail says
// something else, a "Show details" / "Hide details" button (keyed by the caller) opens it below.
class AiErrorPanel : public QWidget {
  Q_OBJECT
 public:
  AiErrorPanel(const QString& message, const QString& details, const QString& detailsKey, QWidget* parent = nullptr);

  bool detailsShown() const { return detailsShown_; }
  void setDetailsShown(bool shown);

 private:
  QPushButton* toggle_ = nullptr;
  ErrorDetailsBlock* details_ = nullptr;
  bool detailsShown_ = false;
};

} // namespace corvane
