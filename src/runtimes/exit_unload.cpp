/*
 * Unloads local models as the application closes, in up to two steps run one after the other. Each
 * step goes through `limitedUnload`, which arms a timer on a fresh cancel token, hands that token
 * to the unloader and turns any exception or timeout into a `StepEnd` value. A failed first step
 * therefore does not keep the second from running.
 */
#include "runtimes/exit_unload.h"

#include "ai/providers/provider_catalogue.h"
#include "app/log/errors.h"
#include "app/log/log.h"
#include "platform/cancel_token.h"
#include "runtimes/model_unload.h"

#include <QTimer>

namespace corvane::runtimes {

namespace {

void logDidNotComplete(const QString& model, std::exception_ptr failure) {
  Log::warn(QStringLiteral("[exit] unload did not complete"),
            {IdLogField(QStringLiteral("model"), model), ErrorKindLogField(QStringLiteral("err"), failure)});
}

} // namespace

QCoro::Task<LocalModelsExitUnloader::StepEnd> LocalModelsExitUnloader::limitedUnload(QString endpoint, QString model,
                                                                                  QString runtimeId, bool chase) {
  const auto handle = CancelToken::create();
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, handle.get(), [handle] { handle->cancel(QStringLiteral("The application is closing.")); });
  limit.start(stepLimit_);
  std::exception_ptr failure;
  try {
    QCoro::Task<bool> unloading = unloader_.runModelUnload(endpoint, model, runtimeId, chase, handle);
    co_await unloading;
  } catch (...) {
    failure = std::current_exception();
  }
  limit.stop();
  // The token fires only from the timer here, so a cancelled token means the limit passed. An
  // unload that returns normally after that, say at 3100 ms against a limit of 3000, is still
  // reported as a timeout; a real exception is kept instead.
  if (!failure && handle->isCancelled())
    failure = std::make_exception_ptr(TimeoutException(QStringLiteral("The unload did not finish in time."), stepLimit_.count()));
  co_return StepEnd{failure};
}

QCoro::Task<> LocalModelsExitUnloader::unloadModelsOnExit() {
  const AiSettings settings = settings_();
  const std::optional<StaleLoadedModel> last = lastLoaded_.value();
  const QString model = settings.model.trimmed();
  if (last) {
    QCoro::Task<StepEnd> unloading = limitedUnload(last->endpoint, last->model, last->runtimeId, false);
    const StepEnd end = co_await unloading;
    if (end.failure) logDidNotComplete(last->model, end.failure);
    // The first step already dealt with the model the settings name, even if it failed, so it is
    // not tried twice.
    if (last->model == model && last->runtimeId == settings.providerId) co_return;
  }
  if (!isLocalRuntime(settings.providerId) || model.isEmpty()) co_return;
  QCoro::Task<StepEnd> chasing = limitedUnload(settings.baseUrl, model, settings.providerId, true);
  co_await chasing;
}

} // namespace corvane::runtimes
