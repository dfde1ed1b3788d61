#pragma once

#include "ai/providers/diagnostics/connection_test_state.h"
#include "ai/providers/diagnostics/runtime_installer.h"
#include "platform/cancel_token.h"
#include "settings/ai_settings.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace corvane {

class AiClient;
class OutputLimitStore;

// Every time limit of a connection test.
struct ConnectionTestLimits {
  std::chrono::milliseconds listing{std::chrono::seconds(10)};
  std::chrono::milliseconds lmStudioConnect{std::chrono::seconds(5)};
  std::chrono::milliseconds lmStudioReceive{std::chrono::seconds(10)};
  std::chrono::milliseconds completion{std::chrono::seconds(60)};
  // Added to a catalogue model's load budget for its completion.
  std::chrono::milliseconds completionExtra{std::chrono::seconds(30)};
  std::chrono::milliseconds runtimeCheck{std::chrono::seconds(20)};
  std::chrono::milliseconds tick{500};
};

// What a connection test uses, injected by the application.
struct ConnectionTestServices {
  // The client of the saved settings: its transport settings (trust, catalogue, model-in-use
  // holder) carry the test of the settings being edited.
  std::function<std::shared_ptr<const AiClient>()> client;
  // Where a passed test's output-ceiling probe records what it learns; none skips the probe.
  std::shared_ptr<OutputLimitStore> outputLimits;
  // The installer of a provider's runtime; empty until the local-runtime set-up provides one.
  RuntimeInstallerLookup runtimeInstallerFor;
  ConnectionTestLimits limits;
  std::function<std::chrono::steady_clock::time_point()> clock = &std::chrono::steady_clock::now;
};

// The application's one provider connection test: it checks the endpoint, the credentials, the
// model and a one-word completion in turn and publishes each stage as it changes. A new run,
// cancel or reset makes an older run's later steps have no effect, so at most one run publishes.
class ConnectionTest : public QObject {
  Q_OBJECT
 public:
  explicit ConnectionTest(ConnectionTestServices services, QObject* parent = nullptr);
  ~ConnectionTest() override;

  const ConnectionTestState& state() const { return state_; }

  // Starts a new test of `settings`, ending any running one. Nothing is thrown: every failure
  // ends in the failed phase.
  void runConnectionTest(const AiSettings& settings);
  // The card's Cancel: the stages not yet done become not checked.
  void cancel();
  // Back to idle; the settings form calls it when what is being tested changes.
  void reset();

 signals:
  void changed(const ConnectionTestState& state);

 private:
  struct Run;
  static QCoro::Task<> execute(QPointer<ConnectionTest> self, std::shared_ptr<Run> run);

  bool isCurrent(const Run& run) const;
  void setStage(LlmDiagnosticStage stage, LlmDiagnosticStatus status, std::optional<QString> detail = std::nullopt,
                std::optional<std::chrono::milliseconds> duration = std::nullopt);
  void publish();
  void stopTicking();
  void fail(const Run& run, LlmDiagnosticStage stage, const std::exception_ptr& error, const QStringList& ids = {},
            LocalRuntimeFault fault = LocalRuntimeFault::none);
  std::chrono::milliseconds sinceStart() const;

  ConnectionTestServices services_;
  ConnectionTestState state_;
  std::shared_ptr<CancelToken> cancel_;
  QTimer ticker_;
  quint64 generation_ = 0;
  std::chrono::steady_clock::time_point started_;
};

} // namespace corvane
