#pragma once

#include <QWidget>

class QPushButton;

namespace corvane {

class ErrorDetailsBlock;

// Explains a failed local-runtime or AI request ("ai-error-box"): an error icon and one sentence
// for the user; when the raw text says more than that sentence, a "Show details" button (keyed
// by the caller) opens it below, as plain text.
class AiErrorBox : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString errorText;
    QString endpoint;
    // The runtime's or provider's name as the message names it.
    QString label;
    QString detailsKey;
  };

  explicit AiErrorBox(const Options& options, QWidget* parent = nullptr);

  bool detailsShown() const { return detailsShown_; }

 private:
  void setDetailsShown(bool shown);

  QPushButton* toggle_ = nullptr;
  ErrorDetailsBlock* details_ = nullptr;
  bool detailsShown_ = false;
};

} // namespace corvane
