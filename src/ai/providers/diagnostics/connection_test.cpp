#include "ai/providers/diagnostics/connection_test.h"

#include "ai/providers/ai_client.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/diagnostics/connection_checks.h"
#include "ai/providers/diagnostics/connection_texts.h"
#include "ai/providers/endpoint_text.h"
#include "ai/providers/failure_text.h"
#include "ai/providers/limits/model_list.h"
#include "ai/providers/limits/output_ceiling_probe.h"
#include "ai/providers/provider_catalogue.h"
#include "app/log/fire_and_forget.h"

namespace corvane {

namespace {

using Status = LlmDiagnosticStatus;
using Stage = LlmDiagnosticStage;

// The status of a listing that failed with an answer from the server, when it did.
std::optional<int> answeredStatus(const std::exception_ptr& error) {
  const HttpClientException* failure = httpFailureOf(error);
  return failure ? failure->status() : std::nullopt;
}

// Nothing answered at the address at all, which is when a local runtime may not be running.
bool nothingAnswered(const std::exception_ptr& error) {
  const HttpClientException* failure = httpFailureOf(error);
  if (!failure || failure->response()) return false;
  const HttpFailureKind kind = failure->failureKind();
  return kind == HttpFailureKind::connectionError || kind == HttpFailureKind::connectionTimeout || kind == HttpFailureKind::other;
}

QString modelNotListedText(const QString& model, const QStringList& ids) {
  return QStringLiteral("Selected \"") + model + QStringLiteral("\". Server lists: ") + ids.join(QStringLiteral(", "));
}

} // namespace

struct ConnectionTest::Run {
  quint64 generation;
  std::shared_ptr<CancelToken> cancel;
  AiSettings settings;
};

ConnectionTest::ConnectionTest(ConnectionTestServices services, QObject* parent) : QObject(parent), services_(std::move(services)) {
  ticker_.setInterval(services_.limits.tick);
  connect(&ticker_, &QTimer::timeout, this, [this] {
    if (state_.phase != LlmDiagnosticPhase::running) return;
    state_.elapsed = sinceStart();
    emit changed(state_);
  });
}

ConnectionTest::~ConnectionTest() {
  ticker_.stop();
  if (cancel_) cancel_->cancel(QStringLiteral("disposed"));
}

void ConnectionTest::runConnectionTest(const AiSettings& settings) {
  stopTicking();
  if (cancel_) cancel_->cancel(QStringLiteral("restart"));
  auto run = std::make_shared<Run>(Run{++generation_, CancelToken::create(), settings});
  cancel_ = run->cancel;
  started_ = services_.clock();
  state_ = ConnectionTestState{};
  state_.phase = LlmDiagnosticPhase::running;
  for (const Stage stage : allDiagnosticStages) state_.stages.append({stage, Status::pending, std::nullopt, std::nullopt});
  // Shown and copied: the address without a user name or password in it.
  state_.baseUrl = withoutUserInfo(settings.baseUrl);
  state_.model = settings.model;
  state_.providerId = settings.providerId;
  publish();
  ticker_.start();
  fireAndForget(execute(QPointer(this), run));
}

QCoro::Task<> ConnectionTest::execute(QPointer<ConnectionTest> self, std::shared_ptr<Run> run) {
  const auto live = [&] { return self && self->isCurrent(*run); };
  const AiSettings settings = run->settings;
  const ConnectionTestLimits limits = self->services_.limits;
  const auto clock = self->services_.clock;
  const std::shared_ptr<const AiClient> client = self->services_.client();

  self->setStage(Stage::endpoint, Status::running);
  self->publish();
  auto began = clock();
  const ModelListResult listed = co_await listProviderModels(client, settings, run->cancel, limits.listing);
  if (!live()) co_return;
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock() - began);
  const std::optional<int> status = answeredStatus(listed.error);
  if (listed.error && !status) {
    self->setStage(Stage::endpoint, Status::failed, formatElapsed(took), took);
    self->publish();
    // A server that answered something unreadable is running: asking whether it is installed
    // would tell the user to start what already runs.
    LocalRuntimeFault fault = LocalRuntimeFault::none;
    if (nothingAnswered(listed.error)) {
      const RuntimeInstallerLookup installers = self->services_.runtimeInstallerFor;
      fault = co_await diagnoseLocalRuntime(settings, installers, limits.runtimeCheck);
      if (!live()) co_return;
    }
    self->fail(*run, Stage::endpoint, listed.error, {}, fault);
    co_return;
  }
  self->setStage(Stage::endpoint, Status::passed, formatElapsed(took), took);
  self->publish();

  if (status == 401 || status == 403) {
    self->fail(*run, Stage::auth, listed.error);
    co_return;
  }
  self->setStage(Stage::auth, Status::passed,
                 requiresApiKey(settings) ? QStringLiteral("API key accepted") : QStringLiteral("no key required"));
  self->publish();

  self->setStage(Stage::model, Status::running);
  self->publish();
  const auto ids = co_await modelIdsForTest(client, run->cancel, listed.ids, bool(listed.error), settings, limits.lmStudioConnect,
                                            limits.lmStudioReceive);
  if (!live()) co_return;
  if (!ids) {
    self->setStage(Stage::model, Status::notChecked, settings.model);
  } else if (!modelListContains(settings, *ids)) {
    const auto notListed = std::make_exception_ptr(ModelNotListedError(modelNotListedText(settings.model, *ids)));
    self->fail(*run, Stage::model, notListed, *ids,
               usesLocalRuntimeEndpoint(settings) ? LocalRuntimeFault::modelNotDownloaded : LocalRuntimeFault::none);
    co_return;
  } else {
    self->setStage(Stage::model, Status::passed, settings.model);
  }
  self->publish();

  self->setStage(Stage::completion, Status::running);
  self->publish();
  began = clock();
  QString reply;
  try {
    reply = co_await pingCompletion(client, run->cancel, connectionTestTimeout(settings, client->parts().catalogue, limits.completion,
                                                                                limits.completionExtra),
                                    settings);
  } catch (...) {
    if (live()) self->fail(*run, Stage::completion, std::current_exception());
    co_return;
  }
  if (!live()) co_return;
  took = std::chrono::duration_cast<std::chrono::milliseconds>(clock() - began);
  self->setStage(Stage::completion, Status::passed, formatSeconds(took), took);
  self->publish();
  // The ceiling is learned in the background; the test's result never waits for it.
  if (self->services_.outputLimits) fireAndForget(learnOutputCeiling(client, settings, self->services_.outputLimits));
  self->stopTicking();
  self->state_.phase = LlmDiagnosticPhase::passed;
  self->state_.sampleReply = reply;
  self->publish();
}

bool ConnectionTest::isCurrent(const Run& run) const { return run.generation == generation_ && !run.cancel->isCancelled(); }

void ConnectionTest::setStage(LlmDiagnosticStage stage, LlmDiagnosticStatus status, std::optional<QString> detail,
                              std::optional<std::chrono::milliseconds> duration) {
  for (auto& result : state_.stages)
    if (result.stage == stage) result = {stage, status, std::move(detail), duration};
}

void ConnectionTest::publish() {
  state_.elapsed = sinceStart();
  emit changed(state_);
}

void ConnectionTest::stopTicking() { ticker_.stop(); }

std::chrono::milliseconds ConnectionTest::sinceStart() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(services_.clock() - started_);
}

void ConnectionTest::fail(const Run& run, LlmDiagnosticStage stage, const std::exception_ptr& error, const QStringList& ids,
                          LocalRuntimeFault fault) {
  stopTicking();
  for (auto& result : state_.stages)
    if (result.status == Status::pending || result.status == Status::running)
      result = {result.stage, result.stage == stage ? Status::failed : Status::notChecked, std::nullopt, std::nullopt};
  const AiSettings& settings = run.settings;
  const QString detail = describeModelError(error, settings.baseUrl, settings.providerId, settings.apiKey).detail;
  state_.technicalDetail = detail.isEmpty() ? errorText(error) : detail;
  state_.userMessage = fault == LocalRuntimeFault::none
                           ? connectionFailureMessage(error, ids, state_.baseUrl, settings.model, stage, settings.providerId,
                                                      settings.apiKey)
                           : runtimeFaultMessage(fault, providerPresetById(settings.providerId).label, ids, settings.model);
  state_.phase = LlmDiagnosticPhase::failed;
  state_.failedStage = stage;
  state_.runtimeFault = fault;
  publish();
}

void ConnectionTest::cancel() {
  stopTicking();
  if (cancel_) cancel_->cancel(QStringLiteral("user"));
  cancel_.reset();
  if (state_.phase != LlmDiagnosticPhase::running) return;
  for (auto& result : state_.stages)
    if (result.status == Status::running || result.status == Status::pending) result.status = Status::notChecked;
  state_.phase = LlmDiagnosticPhase::canceled;
  publish();
}

void ConnectionTest::reset() {
  stopTicking();
  if (cancel_) cancel_->cancel(QStringLiteral("reset"));
  cancel_.reset();
  ++generation_;
  state_ = ConnectionTestState{};
  emit changed(state_);
}

} // namespace corvane
