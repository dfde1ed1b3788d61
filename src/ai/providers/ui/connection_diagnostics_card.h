#pragma once

#include "ai/providers/diagnostics/connection_test_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace corvane {

class ConnectionTest;
class MessageBarHost;

// The connection test as the settings screen shows it ("diagnostics-card"): a headline with the
// elapsed time, one row per stage, the reply or the failure, and the actions. Hidden while the
// test is idle; while it runs, Cancel is the only action.
class ConnectionDiagnosticsCard : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> retry;
    // Installs, starts or downloads what a local runtime lacks; none: no fix button.
    std::function<void()> fix;
  };

  // `messages` says "Copied" once the report is on the clipboard.
  ConnectionDiagnosticsCard(ConnectionTest& test, Actions actions, MessageBarHost* messages = nullptr, QWidget* parent = nullptr);

  const ConnectionTestState& shown() const { return state_; }
  // Shows `state`; every state the test publishes comes here.
  void showState(const ConnectionTestState& state);

 private:
  void rebuild();
  QWidget* headline();
  QWidget* stageRow(LlmDiagnosticStage stage);
  QWidget* actions();
  void copyReport();

  ConnectionTest& test_;
  Actions actions_;
  QPointer<MessageBarHost> messages_;
  ConnectionTestState state_;
  QWidget* content_ = nullptr;
  QLabel* elapsed_ = nullptr;
};

// The fix button's label: "Install …", "Start …" or "Download …"; empty without a fault.
QString runtimeFixLabel(LocalRuntimeFault fault, const QString& providerLabel, const QString& model);

} // namespace corvane
