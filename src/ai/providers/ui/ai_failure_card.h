#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

class AiErrorPanel;

// How every AI screen shows a failed request ("ai-failure-card"): the failure and its detail,
// then "Retry" (when the screen can retry) and "Run diagnostics", which the host wires to the
// settings screen's AI tab with its diagnostics turned on.
class AiFailureCard : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> retry;  // none: no Retry button
    std::function<void()> runDiagnostics;
  };

  AiFailureCard(const QString& failure, const QString& detail, Actions actions, QWidget* parent = nullptr);

  AiErrorPanel* panel() const { return panel_; }

 private:
  AiErrorPanel* panel_;
};

} // namespace corvane
