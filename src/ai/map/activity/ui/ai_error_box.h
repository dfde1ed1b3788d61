#pragma once

#include "app/frame/error_message_panel.h"

namespace corvane {

struct FailureText;

// Explains a failed local-runtime or AI request ("ai-error-box"): the raw error text turned into
// one sentence for the user, the raw text behind "Show details" when it says more.
class AiErrorBox : public ErrorMessagePanel {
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

 private:
  AiErrorBox(const FailureText& failure, const QString& detailsKey, QWidget* parent);
};

} // namespace corvane
